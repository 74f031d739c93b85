// The screen writer: what a terminal shows after its bytes, and how few bytes it takes.
#include <gtest/gtest.h>

#include <random>

#include "frontends/terminal/screen_writer.hpp"
#include "frontends/terminal/tests/vt_model.hpp"

namespace frontends::term {
namespace {

using testing::VtModel;

// Plain ASCII glyphs, space blank, 0xDB solid (three bytes, as the real table has it).
GlyphTable test_glyphs() {
    // Bytes 0x21 to 0x7E map to themselves, and every other code starts out as a space.
    GlyphTable t(kGlyphCount);
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)].utf8 = c >= 0x21 && c < 0x7F ? std::string(1, static_cast<char>(c)) : " ";
    // Blank glyphs draw no foreground, so expect_shows ignores their fg.
    t[' '].blank = true;
    t[0].blank = true;
    // A solid glyph covers its cell, so its background is never checked.
    t[0xDB] = {utf8(U'\u2588'), false, true};
    t[kUpperHalf].utf8 = utf8(U'\u2580');
    return t;
}

// Built once and shared by every writer and check in this file.
const GlyphTable kGlyphs = test_glyphs();

// What a cell looks like on a terminal, whatever bytes made it.
void expect_shows(const VtModel& vt, const Screen& s) {
    for (int r = 0; r < s.rows; ++r) {
        for (int c = 0; c < s.cols; ++c) {
            const Cell& want = s.at(c, r);
            const auto& got = vt.at(c, r);
            const Glyph& g = kGlyphs[want.glyph];
            const bool one_colour_half = want.glyph == kUpperHalf && want.fg == want.bg;
            ASSERT_EQ(got.text, one_colour_half ? " " : g.utf8) << "cell " << c << "," << r;
            if (!g.solid) {
                ASSERT_EQ(got.bg, want.bg) << "background of " << c << "," << r;
            }
            if (!g.blank && !(want.glyph == kUpperHalf && want.fg == want.bg)) {
                ASSERT_EQ(got.fg, want.fg) << "foreground of " << c << "," << r;
            }
        }
    }
    if (s.cursor_visible) {
        EXPECT_EQ(vt.col, s.cursor_col);
        EXPECT_EQ(vt.row, s.cursor_row);
    }
    EXPECT_EQ(vt.cursor_visible, s.cursor_visible);
}

// Counts CSI sequences of only digits and semicolons that end in 'm', the colour sequences; cursor
// moves such as "\x1b[12C" do not count.
std::size_t colour_sequences(const std::string& out) {
    std::size_t n = 0;
    for (std::size_t p = out.find("\x1b["); p != std::string::npos; p = out.find("\x1b[", p + 1)) {
        const std::size_t end = out.find_first_not_of("0123456789;", p + 2);
        if (end != std::string::npos && out[end] == 'm') ++n;
    }
    return n;
}

Screen blank_screen(int cols, int rows, std::uint32_t bg) {
    Screen s;
    s.resize(cols, rows);
    for (Cell& c : s.cells) c = {' ', 0xFFFFFF, bg};
    return s;
}

// Seed 7 makes every run identical. Every fifth frame makes 2000 random writes, so cells may be
// picked more than once; the other frames change up to 39 cells, and the cursor moves every frame.
TEST(ScreenWriter, RandomChangesEndAsTheTargetScreen) {
    std::mt19937 rng(7);
    const std::uint32_t palette[] = {0x000000, 0x0000AA, 0xAAAAAA, 0xFFFFFF, 0x55FF55};
    const std::uint16_t glyphs[] = {' ', 'A', 'b', 0xDB, kUpperHalf, '#'};
    for (int cols : {80, 81}) {  // a terminal exactly as wide as the screen, and one wider
        ScreenWriter w(kGlyphs);
        w.set_terminal_columns(cols);
        VtModel vt(cols, 25);
        Screen s = blank_screen(80, 25, 0);
        for (int frame = 0; frame < 60; ++frame) {
            const int changes = frame % 5 == 0 ? 2000 : static_cast<int>(rng() % 40);
            for (int k = 0; k < changes; ++k) {
                Cell& c = s.cells[rng() % s.cells.size()];
                c = {glyphs[rng() % 6], palette[rng() % 5], palette[rng() % 5]};
            }
            s.cursor_visible = rng() % 3 != 0;
            s.cursor_col = static_cast<int>(rng() % 80);
            s.cursor_row = static_cast<int>(rng() % 25);
            std::string out;
            w.update(s, out);
            vt.apply(out);
            expect_shows(vt, s);
            // Stops at the first fatal mismatch, since later frames would only repeat it.
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(ScreenWriter, UnchangedScreenWritesNothing) {
    ScreenWriter w(kGlyphs);
    Screen s = blank_screen(80, 25, 0x0000AA);
    std::string out;
    w.update(s, out);
    // The first update has to paint the whole screen; only the second, with nothing changed, must
    // be empty.
    EXPECT_FALSE(out.empty());
    out.clear();
    w.update(s, out);
    EXPECT_EQ(out, "");
}

TEST(ScreenWriter, OneTypedCharacterIsSmall) {
    ScreenWriter w(kGlyphs);
    Screen s = blank_screen(80, 25, 0x0000AA);
    s.cursor_visible = true;
    s.cursor_col = 30;
    s.cursor_row = 7;
    std::string out;
    w.update(s, out);
    // A character in new colours appears under the cursor, and the cursor moves on.
    s.at(30, 7) = {'x', 0xFFFF55, 0xAA0000};
    s.cursor_col = 31;
    out.clear();
    w.update(s, out);
    EXPECT_LT(out.size(), 64u) << out;
    // After the first update the cursor is already at 30,7; printing 'x' advances it to 31, so
    // only the colours and the character are needed.
    EXPECT_EQ(out, "\x1b[38;2;255;255;85;48;2;170;0;0mx");  // the cursor lands where it should
}

TEST(ScreenWriter, RunsOfOneColourShareOneSequence) {
    ScreenWriter w(kGlyphs);
    Screen s = blank_screen(80, 1, 0);
    std::string out;
    w.update(s, out);
    for (int c = 0; c < 80; ++c) s.at(c, 0) = {static_cast<std::uint16_t>('a' + c % 26), 0x55FF55, 0x0000AA};
    out.clear();
    w.update(s, out);
    // All 80 cells share fg and bg, so a single colour sequence serves the whole row.
    EXPECT_EQ(colour_sequences(out), 1u) << out;
    // Blanks in another foreground and solid blocks on another background need no new colours.
    s.at(10, 0) = {' ', 0x123456, 0x0000AA};
    s.at(11, 0) = {0xDB, 0x55FF55, 0x654321};
    out.clear();
    w.update(s, out);
    // A blank's foreground and a solid block's background are invisible, so changing them costs no
    // colour sequence.
    EXPECT_EQ(colour_sequences(out), 0u) << out;
}

TEST(ScreenWriter, ShortGapsAreRewrittenLongOnesJumped) {
    ScreenWriter w(kGlyphs);
    Screen s = blank_screen(80, 1, 0);
    for (int c = 0; c < 80; ++c) s.at(c, 0) = {'.', 0xAAAAAA, 0};
    std::string out;
    w.update(s, out);
    s.at(5, 0).glyph = 'a';
    // Rewriting one unchanged cell is shorter than a cursor move. From 8 to 19 there are twelve
    // cells, hence "\x1b[12C".
    s.at(7, 0).glyph = 'b';   // gap of one: the '.' between is rewritten
    s.at(20, 0).glyph = 'c';  // gap of twelve: a cursor jump
    out.clear();
    w.update(s, out);
    EXPECT_NE(out.find("a.b"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[12Cc"), std::string::npos) << out;
}

TEST(ScreenWriter, CursorShapeAndVisibility) {
    ScreenWriter w(kGlyphs);
    Screen s = blank_screen(80, 25, 0);
    std::string out;
    w.update(s, out);
    EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
    s.cursor_visible = true;
    s.cursor_style = CursorStyle::Block;
    out.clear();
    w.update(s, out);
    // "\x1b[1 q" selects the block cursor shape; showing the cursor follows with "\x1b[?25h".
    EXPECT_NE(out.find("\x1b[1 q"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
    s.cursor_visible = false;
    out.clear();
    w.update(s, out);
    EXPECT_EQ(out, "\x1b[?25l");
}

TEST(ScreenWriter, ForgetRepaintsEverythingAfterAClear) {
    ScreenWriter w(kGlyphs);
    Screen s = blank_screen(80, 25, 0x0000AA);
    s.at(0, 0).glyph = 'Q';
    std::string out;
    w.update(s, out);
    w.forget();
    out.clear();
    w.update(s, out);
    VtModel vt(80, 25);
    vt.apply(out);
    expect_shows(vt, s);
    // After forget the writer assumes nothing: it resets attributes, hides the cursor, homes and
    // clears before drawing anything, 'Q' included.
    EXPECT_LT(out.find("\x1b[0m\x1b[?25l\x1b[H\x1b[2J"), out.find('Q'));
}

} // namespace
} // namespace frontends::term
