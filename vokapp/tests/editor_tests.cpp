// Field editors, driven through the real program: what each field accepts, how it draws,
// where the cursor rests, and that nothing is written outside the field.
#include <gtest/gtest.h>

#include <set>

#include "vokapp/tests/form_keys.hpp"
#include "vokapp/tests/program_run.hpp"

namespace {

using namespace vokapp_test;

// A 1-based screen column x and row y, ordered row by row so that it can key a std::set.
struct Cell {
    int x, y;
    friend bool operator<(Cell a, Cell b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }
};

// Cells of a field on row y from column x0 to x1.
std::set<Cell> span(int x0, int x1, int y) {
    std::set<Cell> s;
    // The span is inclusive, so span(16, 57, 6) gives the 42 cells of the handle slot.
    for (int x = x0; x <= x1; ++x) s.insert({x, y});
    return s;
}

// Every cell that differs from the baseline run lies inside the field.
void expect_only_inside(const ProgramRun& base, const ProgramRun& run, const std::set<Cell>& field,
                        const std::string& what) {
    ASSERT_EQ(base.screen.size(), 4000u);
    ASSERT_EQ(run.screen.size(), 4000u);
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x)
            if (!field.count({x, y})) {
                // The baseline run stops before the typed keys, so any cell that differs outside
                // the field was written by typing there.
                EXPECT_TRUE(base.ch(x, y) == run.ch(x, y) && base.attr(x, y) == run.attr(x, y))
                    << what << ": cell " << x << "," << y << " written outside the field";
            }
}

struct FieldCase {
    const char* what;
    std::string reach;   // keys that bring the cursor into the field
    std::string typed;   // keys typed there
    int x, y;            // where the expected text starts
    std::string want;    // characters from x; kFiller marks a filler cell, '?' a mask cell
    // The column where the cursor must rest after typing; its row must be y.
    int cursor_col;
    std::set<Cell> field;
};

void run_cases(const std::vector<FieldCase>& cases) {
    for (const FieldCase& c : cases) {
        TempDir dir;
        // Both runs end on kStop. The baseline only reaches the field, so it holds the untouched
        // fillers and mask characters.
        const ProgramRun base = run_vokapp(dir.path, c.reach, {kStop});
        const ProgramRun r = run_vokapp(dir.path, c.reach + c.typed, {kStop});
        // 124 is the exit code the typed run must give when it ends on kStop.
        ASSERT_EQ(r.exit_code, 124) << c.what << r.stderr_text;
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            const int x = c.x + static_cast<int>(i);
            const char w = c.want[i];
            // A '?' cell must be unchanged from the baseline, so typing leaves the mask's ")",
            // separator and "-" in place.
            if (w == '?') {
                EXPECT_EQ(r.ch(x, c.y), base.ch(x, c.y)) << c.what << " mask cell " << x;
                EXPECT_EQ(r.attr(x, c.y), base.attr(x, c.y)) << c.what << " mask cell " << x;
                continue;
            }
            EXPECT_EQ(r.ch(x, c.y), static_cast<std::uint8_t>(w)) << c.what << " column " << x;
            // Filler cells must carry kFillerAttr and every typed character kAnswerAttr.
            EXPECT_EQ(r.attr(x, c.y), w == kFiller ? kFillerAttr : kAnswerAttr) << c.what << " column " << x;
        }
        EXPECT_EQ(r.state["cursor"]["col"].as_int(), c.cursor_col) << c.what;
        EXPECT_EQ(r.state["cursor"]["row"].as_int(), c.y) << c.what;
        EXPECT_FALSE(r.state["cursor"]["hidden"].b) << c.what;
        expect_only_inside(base, r, c.field, c.what);
    }
}

// F is a one-character string holding kFiller, used to build the want strings.
const std::string F(1, kFiller);

TEST(Input, CharacterClassesWidthAndBackspace) {
    const std::string handle42(42, 'h');
    // Doubled braces type one brace each, as the "{}" in want shows, so nine characters fill
    // columns 16 to 24 and the cursor rests at 25. A full 42-cell handle leaves the cursor at 58,
    // one past the field's end at 57. For the age, "a1 b2 3" keeps only "12" and the cursor lands
    // at 78.
    run_cases({
        {"printable handle", page1_field(1), "Ab1 .-~{{}}", 16, 6, "Ab1 .-~{}" + F, 25, span(16, 57, 6)},
        {"empty handle: fillers, cursor at X", page1_field(1), "{Backspace}", 16, 6, F + F, 16, span(16, 57, 6)},
        {"full handle ignores more", page1_field(1), handle42 + "zz", 16, 6, handle42, 58, span(16, 57, 6)},
        {"full handle, backspace", page1_field(1), handle42 + "{Backspace}", 56, 6, "h" + F, 57, span(16, 57, 6)},
        {"backspace restores fillers", page1_field(1), "abc{Backspace}{Backspace}", 16, 6, "a" + F + F + F, 17,
         span(16, 57, 6)},
        {"real name: letters digits blank", page1_field(2), "Jo.-hn 2!", 16, 7, "John 2" + F, 22, span(16, 57, 7)},
        {"age: digits only, two", page1_field(3), "a1 b2 3", 76, 6, "12", 78, span(76, 77, 6)},
        {"years: digits only", page1_field(4), "x-9", 76, 7, "9" + F, 77, span(76, 77, 7)},
        {"state: letters and blank", page1_field(8), "n1.y", 56, 10, "ny", 58, span(56, 57, 10)},
        {"state: blank accepted", page1_field(8), " 7q", 56, 10, " q", 58, span(56, 57, 10)},
        {"paragraph width 75", page1_field(14), std::string(80, 'p'), 3, 15, std::string(75, 'p'), 78,
         span(3, 77, 15)},
        {"check mark: x stored as X", page2_field(13), "ax", 48, 7, "X", 49, span(48, 48, 7)},
        {"check mark: second X ignored", page2_field(14), "XX", 48, 8, "X", 49, span(48, 48, 8)},
        {"check mark: backspace clears", page2_field(15), "x{Backspace}", 48, 9, F, 48, span(48, 48, 9)},
        {"check mark refuses digits", page2_field(16), "1 -", 48, 10, F, 48, span(48, 48, 10)},
    });
}

TEST(Input, KeysThatDoNothing) {
    const char* keys[] = {"{Esc}", "{Home}", "{End}", "{Del}", "{Ins}", "{PgUp}", "{PgDn}", "{F1}", "{F10}"};
    std::vector<FieldCase> cases;
    for (const char* k : keys)
        cases.push_back({k, page1_field(1), std::string("a") + k + "b", 16, 6, "ab" + F, 18, span(16, 57, 6)});
    run_cases(cases);
}

TEST(Inputzip, PositionsOverTheDashAndBackspace) {
    const std::set<Cell> zip = span(68, 77, 10);
    // The ZIP field covers columns 68 to 77, with the dash at 73. After five digits the cursor
    // rests on the dash, and a sixth digit goes to 74. Backspacing from six digits leaves the
    // cursor at 74, after the dash, not on it. "1a-( )2" keeps the 1, the blank and the 2, so the
    // cursor stops at 71.
    run_cases({
        {"nine digits", page1_field(9), "123456789", 68, 10, "12345?6789", 78, zip},
        {"tenth digit ignored", page1_field(9), "1234567890", 68, 10, "12345?6789", 78, zip},
        {"five digits: cursor on the dash", page1_field(9), "12345", 68, 10, "12345?" + F, 73, zip},
        {"sixth digit jumps the dash", page1_field(9), "123456", 68, 10, "12345?6" + F, 75, zip},
        {"backspace to five: cursor after the dash", page1_field(9), "123456{Backspace}", 68, 10,
         "12345?" + F, 74, zip},
        {"backspace below five", page1_field(9), "1234{Backspace}{Backspace}", 68, 10, "12" + F + F + F, 70, zip},
        {"blank kept, letters and punctuation refused", page1_field(9), "1a-( )2", 68, 10, "1 2" + F, 71, zip},
    });
}

TEST(InputPhone, PositionsOverTheMaskAndBackspace) {
    const std::set<Cell> home = span(16, 29, 11);
    // want starts at 17, just after "(" on 16: digits go on 17 to 19, ")" and the separator on 20
    // and 21, digits on 22 to 24, the dash on 25, and digits on 26 to 29. After three digits the
    // cursor skips the mask to 22. Two backspaces from four digits step back across the mask to
    // 19. The page-two board phone starts at 7, so its cursor ends at 20.
    run_cases({
        {"ten digits", page1_field(10), "1234567890", 17, 11, "123??456?7890", 30, home},
        {"eleventh ignored", page1_field(10), "12345678901", 17, 11, "123??456?7890", 30, home},
        {"three: cursor past ) and separator", page1_field(10), "123", 17, 11, "123??", 22, home},
        {"six: cursor past the dash", page1_field(10), "123456", 17, 11, "123??456?", 26, home},
        {"backspace over the fourth", page1_field(10), "1234{Backspace}", 17, 11, "123??" + F, 22, home},
        {"two backspaces", page1_field(10), "1234{Backspace}{Backspace}", 17, 11, "12" + F + "??" + F, 19, home},
        {"backspace over the seventh", page1_field(10), "1234567{Backspace}", 17, 11, "123??456?" + F, 26, home},
        {"blank kept, punctuation refused", page1_field(11), "(5)-5 x", 17, 12, "55 ??", 22, span(16, 29, 12)},
        {"board phone on page 2", page2_field(2), "5550107788", 7, 8, "555??010?7788", 20, span(6, 19, 8)},
    });
}

} // namespace
