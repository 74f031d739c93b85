// Form pages: editing order, direction keys, leaving the pages, and answers that stay
// painted in place when the user goes back and forth between the pages.
#include <gtest/gtest.h>

#include "vokapp/tests/form_keys.hpp"
#include "vokapp/tests/program_run.hpp"

namespace {

using namespace vokapp_test;

const char* kForwards[] = {"{Tab}", "{Enter}", "{Down}", "{Right}"};
const char* kBackwards[] = {"{S-Tab}", "{Up}", "{Left}"};

struct Landing {
    const char* what;
    std::string keys;
    int x, y;  // where the typed character must land
    char typed = 'b';
    char shown = 'b';
};

void expect_landings(const std::vector<Landing>& cases) {
    for (const Landing& c : cases) {
        TempDir dir;
        const ProgramRun r = run_vokapp(dir.path, c.keys + c.typed, {kStop});
        EXPECT_EQ(r.exit_code, 124) << c.what;
        EXPECT_EQ(r.ch(c.x, c.y), c.shown) << c.what;
        EXPECT_EQ(r.state["cursor"]["col"].as_int(), c.x + 1) << c.what;
        EXPECT_EQ(r.state["cursor"]["row"].as_int(), c.y) << c.what;
    }
}

TEST(Pages, DirectionKeysAndTheEditingOrder) {
    std::vector<Landing> cases;
    for (const char* k : kForwards) {
        cases.push_back({k, "xa" + std::string(k), 16, 7});                              // handle -> real name
        cases.push_back({k, page1_field(2) + k, 76, 6, '7', '7'});                                 // real name -> age
        cases.push_back({k, page1_field(19) + k, 6, 7});                                 // last line -> page 2
        cases.push_back({k, page2_field(12) + k, 48, 7, 'x', 'X'});                                // group 6 -> first check box
    }
    for (const char* k : kBackwards) {
        cases.push_back({k, page1_field(2) + "c" + k, 16, 6});                           // real name -> handle
        cases.push_back({k, std::string("x") + k, 16, 6});                               // handle stays
        cases.push_back({k, page1_field(5) + k, 76, 7, '7', '7'});                                 // address 1 -> years
        cases.push_back({k, page2_field(13) + k, 3, 20});                                // check box -> group 6
        cases.push_back({k, page2_field(1) + "c" + k, 16, 6});                           // page 2 -> handle of page 1
    }
    cases.push_back({"page 1 again, then forwards to page 2", page2_field(1) + "{Up}" + rep("{Enter}", 19), 6, 7});
    expect_landings(cases);
}

TEST(Pages, LeavingTheLastFieldOfPage2ForwardsEndsTheForm) {
    for (const char* k : kForwards) {
        TempDir dir;
        const ProgramRun r = run_vokapp(dir.path, page2_field(24) + k, {kStop});
        EXPECT_EQ(r.exit_code, 0) << k << r.stderr_text;
    }
}

// Every answer typed in editing order, staying in the last field of the page.
std::string typed(const std::vector<std::string>& answers) {
    std::string s;
    for (const auto& a : answers) s += a + "{Tab}";
    return s.substr(0, s.size() - 5);
}

TEST(Pages, AnswersArePaintedInPlaceWhenAPageIsShownAgain) {
    TempDir dir;
    const std::string p1 = "x" + typed(kNightOwlPage1);
    const std::string p2 = p1 + "{Tab}" + typed(kNightOwlPage2);

    // Page 1 as typed, with the cursor walked back to the handle field.
    const ProgramRun p1_typed = run_vokapp(dir.path, p1 + rep("{Up}", 18), {kStop});
    // Page 2 as typed, cursor walked back to the first board.
    const ProgramRun p2_typed = run_vokapp(dir.path, p2 + rep("{Up}", 23), {kStop});
    // Back from page 2 to page 1: the show pass paints every answer.
    const ProgramRun p1_again = run_vokapp(dir.path, p2 + rep("{Up}", 24), {kStop});
    // ... and forwards again to page 2.
    const ProgramRun p2_again = run_vokapp(dir.path, p2 + rep("{Up}", 24) + rep("{Enter}", 19), {kStop});

    for (const ProgramRun* r : {&p1_typed, &p2_typed, &p1_again, &p2_again}) ASSERT_EQ(r->exit_code, 124);
    EXPECT_EQ(p1_again.screen, p1_typed.screen);
    EXPECT_EQ(p2_again.screen, p2_typed.screen);
    EXPECT_EQ(p1_again.text(16, 6, 10), "night owl\xFA");
    EXPECT_EQ(p1_again.text(68, 10, 10), p1_typed.text(68, 10, 10));
    EXPECT_EQ(p1_again.text(17, 11, 3), "555");
    EXPECT_EQ(p2_again.ch(48, 7), 'X');
    EXPECT_EQ(p2_again.ch(48, 9), 'X');
    EXPECT_EQ(p2_again.ch(48, 8), static_cast<std::uint8_t>(kFiller));
    for (const ProgramRun* r : {&p1_again, &p2_typed}) {
        EXPECT_EQ(r->state["cursor"]["row"].as_int(), r == &p1_again ? 6 : 7);
        EXPECT_EQ(r->state["cursor"]["col"].as_int(), r == &p1_again ? 25 : 22);
    }
}

} // namespace
