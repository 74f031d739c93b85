// Start-up, the logo wait, the page loop and every way the program stops.
#include <gtest/gtest.h>

#include "vokapp/tests/program_run.hpp"

namespace {

using namespace vokapp_test;

constexpr int kStartupCursorShape = 0x0607;  // what the mode 3 set leaves

// Builds n "{Enter}" keys. After the logo key, enters(19 + 24) = 43 presses step through all 19
// fields of page 1 and all 24 of page 2. The last press leaves page 2 forwards and so ends the
// form.
std::string enters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "{Enter}";
    return s;
}

// Checks the common end state: the run ended by exit, blink is back on, and the cursor is visible
// with its start-up shape. DAC entries 0..63 must also equal a freshly reset mode 3 palette.
// `what` labels each failure.
void expect_restored(const ProgramRun& r, const std::string& what) {
    EXPECT_EQ(r.state["ended_by"].str, "exit") << what;
    EXPECT_TRUE(r.state["blink"].b) << what;
    EXPECT_EQ(r.state["cursor"]["shape"].as_int(), kStartupCursorShape) << what;
    EXPECT_FALSE(r.state["cursor"]["hidden"].b) << what;
    EXPECT_EQ(dac_of(r.state, 64), mode3_palette()) << what;
}

TEST(Flow, NormalEndRestoresPaletteCursorAndBlink) {
    TempDir dir;
    // "x" dismisses the logo, and the Enters walk through every field of both pages.
    const ProgramRun r = run_vokapp(dir.path, "x" + enters(19 + 24));
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    expect_restored(r, "normal end");
}

TEST(Flow, CtrlBreakStopsWith255OnAClearedScreenFromEveryPhase) {
    struct Case {
        const char* what;
        std::string keys;
    };
    // Key scripts and waits place the Ctrl-Break in each phase. For example, "x" plus 19 Enters
    // leaves page 1, so a break 2000 ms later falls on page 2 and one 300 ms later falls in the
    // fade between pages.
    const Case cases[] = {
        {"logo wait", "{wait:2000}{Ctrl-Break}"},
        {"during the first fade-in", "{wait:100}{Ctrl-Break}"},
        {"handle field", "x{wait:2000}ab{Ctrl-Break}"},
        {"page 2", "x" + enters(19) + "{wait:2000}{Ctrl-Break}"},
        {"fade between pages", "x" + enters(19) + "{wait:300}{Ctrl-Break}"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const ProgramRun r = run_vokapp(dir.path, c.keys);
        EXPECT_EQ(r.exit_code, 255) << c.what << ": " << r.stderr_text;
        expect_restored(r, c.what);
        // 4000 bytes are 2000 cells (80 x 25), each a character byte followed by an attribute
        // byte. Every cell must be a blank with attribute 0x07.
        ASSERT_EQ(r.screen.size(), 4000u) << c.what;
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(r.screen[2 * i], ' ') << c.what << " cell " << i;
            ASSERT_EQ(r.screen[2 * i + 1], 0x07) << c.what << " cell " << i;
        }
        // Stopping by Ctrl-Break must leave the working directory with no application file in it.
        EXPECT_TRUE(dir.path.empty() || std::filesystem::is_empty(dir.path)) << c.what << ": no file written";
    }
}

TEST(Flow, TheLogoWaitRunsAtFullIntensityWithBlinkOffAndTheCursorHidden) {
    TempDir dir;
    // The "@1500" suffix takes the state dump at 1500 ms of the run's virtual time, inside the
    // logo wait. --max-ms then stops the run with exit code 124.
    const std::string at = (dir.path / "logo.json").string() + "@1500";
    const ProgramRun r = run_vokapp(dir.path, "", {"--dump-state=" + at, "--max-ms=2000"});
    EXPECT_EQ(r.exit_code, 124);
    const auto s = testsupport::read_state(dir.path / "logo.json");
    EXPECT_FALSE(s["blink"].b);
    EXPECT_TRUE(s["cursor"]["hidden"].b);
    EXPECT_EQ(dac_of(s, 64), mode3_palette());
}

TEST(Flow, AnExtendedLogoKeyIsTakenWholeAndThePageStartsClean) {
    // Up is 0 then scan code 72 ("H"): neither half may reach the handle field.
    const std::string logo_keys[] = {"{Up}", "{F1}", "{Esc}", "q"};
    for (const std::string& k : logo_keys) {
        TempDir dir;
        const ProgramRun r = run_vokapp(dir.path, k + "ab", {"--max-ms=5000"});
        EXPECT_EQ(r.exit_code, 124) << k;
        // The handle field starts at column 16 of row 6. Only "ab" followed by the filler may
        // appear there, so no byte of the logo key reached the field.
        EXPECT_EQ(r.text(16, 6, 3), "ab\xFA") << k;
        EXPECT_EQ(r.state["cursor"]["col"].as_int(), 18) << k;
        EXPECT_EQ(r.state["cursor"]["row"].as_int(), 6) << k;
    }
}

} // namespace
