/*
 * Tests AnsiBbsWriter against testing::BbsModel, which applies the writer's output and dumps the
 * cells it would show. The main test draws a run of random screens with and without bright
 * backgrounds and checks every cell, the cursor position and the cursor's visibility. The other
 * tests check the exact bytes sent for small changes, and that sendable turns no byte into one a
 * terminal acts upon.
 */
#include "frontends/door/ansi_bbs.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "frontends/door/tests/bbs_model.hpp"

namespace frontends::door {
namespace {

// What the caller should see of a cell: the character as sent, a blank's foreground and a
// full block's background do not show; without bright backgrounds the dark half.
std::uint8_t look_attr(const BbsCell& c, bool bright) {
    const std::uint8_t ch = sendable(c.ch);
    // Without bright backgrounds only the low three bits show, so a background of 12 is expected
    // as 4.
    std::uint8_t fg = c.fg & 15, bg = bright ? c.bg & 15 : c.bg & 7;
    // Differences that cannot be seen are made equal here and at the matching lines below: a
    // blank's foreground becomes 7 and a full block's background becomes 0.
    if (ch == ' ') fg = 7;
    if (ch == 0xDB) bg = 0;
    return static_cast<std::uint8_t>(fg | bg << 4);
}

void expect_model_shows(const testing::BbsModel& model, const BbsScreen& screen, bool bright, const char* what) {
    const std::vector<std::uint8_t> got = model.dump();
    int wrong = 0;
    // Stops after five wrong cells so that one bad step does not flood the output.
    for (std::size_t i = 0; i < screen.cells.size() && wrong < 5; ++i) {
        const BbsCell& c = screen.cells[i];
        // dump holds two bytes a cell, the character and then the attribute.
        std::uint8_t attr = got[2 * i + 1];
        if (got[2 * i] == ' ') attr = static_cast<std::uint8_t>(7 | (attr & 0xF0));
        if (got[2 * i] == 0xDB) attr &= 0x0F;
        if (got[2 * i] != sendable(c.ch) || attr != look_attr(c, bright)) {
            ADD_FAILURE() << what << ": cell " << i % kCols << "," << i / kCols << " shows " << int(got[2 * i]) << "/"
                          << int(attr) << ", not " << int(sendable(c.ch)) << "/" << int(look_attr(c, bright));
            ++wrong;
        }
    }
    for (const std::string& p : model.problems()) ADD_FAILURE() << what << ": " << p;
}

// s comes by value, so each step changes the previous screen. changes counts writes, and the same
// cell may be hit more than once.
BbsScreen random_screen(std::mt19937& rng, int changes, BbsScreen s = {}) {
    std::uniform_int_distribution<int> cell(0, kCols * kRows - 1), byte(0, 255), colour(0, 15), pick(0, 3);
    for (int k = 0; k < changes; ++k) {
        BbsCell& c = s.cells[static_cast<std::size_t>(cell(rng))];
        // Runs of blanks and blocks as well as any character.
        const int kind = pick(rng);
        c.ch = kind == 0 ? ' ' : kind == 1 ? 0xDB : static_cast<std::uint8_t>(byte(rng));
        c.fg = static_cast<std::uint8_t>(colour(rng));
        c.bg = static_cast<std::uint8_t>(colour(rng));
    }
    s.cursor_visible = pick(rng) != 0;
    // Reuses the cell distribution and takes it modulo the size, so the cursor lands anywhere on
    // the screen.
    s.cursor_col = cell(rng) % kCols;
    s.cursor_row = cell(rng) % kRows;
    return s;
}

TEST(AnsiBbsWriter, AModelTerminalShowsEachScreenInSequencesOfItsOwn) {
    for (const bool bright : {false, true}) {
        // A fixed seed for each mode makes every run repeat the same screens.
        std::mt19937 rng(bright ? 7 : 11);
        AnsiBbsWriter w;
        testing::BbsModel model;
        if (bright) {
            w.set_bright_backgrounds(true);
            // Puts the model in the bright-background mode the writer has just been told of.
            model.apply("\x1b[?33h");
        }
        BbsScreen s;
        for (int step = 0; step < 40; ++step) {
            // Steps 0, 10, 20 and 30 make 2000 changes each; any other step makes 1 + 7 * step, so
            // step 5 makes 36.
            s = random_screen(rng, step % 10 == 0 ? 2000 : 1 + step * 7, s);
            if (step == 25) s = BbsScreen{};  // all black: one erase
            std::string out;
            w.update(s, out);
            model.apply(out);
            const std::string what = std::string(bright ? "bright" : "dark") + " step " + std::to_string(step);
            expect_model_shows(model, s, bright, what.c_str());
            if (s.cursor_visible) {
                EXPECT_EQ(model.col(), s.cursor_col) << what;
                EXPECT_EQ(model.row(), s.cursor_row) << what;
            }
            EXPECT_EQ(model.cursor_visible(), s.cursor_visible) << what;
            // Later steps build on this one, so the test stops at the first step that fails.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST(AnsiBbsWriter, OnlyChangesAreSent) {
    AnsiBbsWriter w;
    BbsScreen s;
    for (BbsCell& c : s.cells) c = {'.', 7, 1};
    s.cursor_visible = true;
    std::string out;
    w.update(s, out);
    // The first update sends the whole screen; out is cleared so the second update shows that
    // nothing is sent again.
    out.clear();
    w.update(s, out);
    EXPECT_EQ(out, "");
    // A character typed into a field: the cell and the cursor beside it.
    s.at(10, 5) = {'a', 15, 8};
    s.cursor_col = 11;
    s.cursor_row = 5;
    w.update(s, out);
    // Cell (10,5) is row 6, column 11 in ANSI's 1-based coordinates. Foreground 15 is sent as bold
    // (1), and background 8 as 40. The cursor is not moved after 'a' is drawn, because drawing
    // leaves it at the wanted column 11.
    EXPECT_EQ(out, "\x1b[6;11H\x1b[1;40ma");
    // Without bright backgrounds, 8 is shown as 0 and the pen needs no change for 'b'.
    out.clear();
    s.at(11, 5) = {'b', 15, 8};
    s.cursor_col = 12;
    w.update(s, out);
    EXPECT_EQ(out, "b");
}

TEST(AnsiBbsWriter, ControlCodesAreSentAsCharactersThatDraw) {
    for (int ch = 0; ch < 256; ++ch) {
        const std::uint8_t s = sendable(static_cast<std::uint8_t>(ch));
        // Bytes a terminal acts upon instead of drawing: NUL, BEL, BS, TAB, LF, FF, CR, SUB, ESC
        // and DEL, plus FFh, the telnet IAC.
        const bool acts = s == 0 || s == 7 || s == 8 || s == 9 || s == 10 || s == 12 || s == 13 || s == 26 ||
                          s == 27 || s == 127 || s == 255;
        EXPECT_FALSE(acts) << ch;
    }
    EXPECT_EQ(sendable('A'), 'A');
    EXPECT_EQ(sendable(0xB3), 0xB3);
    // 0x10 is not among those bytes, so it is sent as itself.
    EXPECT_EQ(sendable(0x10), 0x10);
}

} // namespace
} // namespace frontends::door
