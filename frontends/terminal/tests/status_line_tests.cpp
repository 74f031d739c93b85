// A companion's status lines as cells and bytes: the text cut to the width, and nothing
// from it that a terminal would take as a control.
#include <gtest/gtest.h>

#include "frontends/terminal/status_line.hpp"

namespace frontends::term {
namespace {

// Output starts with a space that counts toward the width. Text that does not fit ends in "...":
// at width 11, " 0123456789" fits exactly, while one more character gives " 0123456...".
// Characters outside code page 437, controls and invalid bytes become '?', tab a space, em dash
// '-'.
TEST(StatusLine, TextBecomesCodePage437CutToTheWidth) {
    const struct {
        const char* utf8;
        int width;
        std::string codes;
    } cases[] = {
        {"dither must be between 0 and 1", 80, " dither must be between 0 and 1"},
        {"0123456789", 11, " 0123456789"},      // just fits
        {"0123456789A", 11, " 0123456..."},     // one too many
        {"caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5", 80, " caf\x82 - ?"},
        {"a\tb\x1B[2J\x07\xC2\x9B", 80, " a b?[2J??"},  // C0 and C1 controls
        {"bad \xFF", 80, " bad ?"},
        {"xyz", 2, " ."},
        {"xyz", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(status_codes(c.utf8, c.width), c.codes) << c.utf8 << " in " << c.width;
}

TEST(StatusLine, PaintedRowIsTheLineInItsColoursAcrossTheScreen) {
    Screen s;
    s.resize(20, 3);
    for (Cell& c : s.cells) c = Cell{'#', 0x123456, 0x654321};
    paint_status_row(s, 2, "abc");
    // The painted row takes the status colours across its full width, space-padded after the text.
    EXPECT_EQ(s.at(0, 2), (Cell{' ', kStatusFg, kStatusBg}));
    EXPECT_EQ(s.at(1, 2), (Cell{'a', kStatusFg, kStatusBg}));
    EXPECT_EQ(s.at(19, 2), (Cell{' ', kStatusFg, kStatusBg}));
    EXPECT_EQ(s.at(19, 1), (Cell{'#', 0x123456, 0x654321}));
    // Row 3 is past the last row of a 3-row screen.
    paint_status_row(s, 3, "outside");  // no such row: nothing happens
}

TEST(StatusLine, RowBytesWriteTheWholeRowOrEraseIt) {
    const std::string shown = status_row_bytes(39, 12, "ab\x1b" "c");
    // The first argument is a 0-based row ("\x1b[40H" is row 40) and the second the width: " ab?c"
    // plus seven spaces makes twelve. The escape byte becomes '?'.
    EXPECT_EQ(shown, "\x1b[40H\x1b[38;2;255;255;255;48;2;128;0;0m ab?c       \x1b[0m");
    // Empty text resets the colours and erases the whole row instead of painting a bar.
    EXPECT_EQ(status_row_bytes(39, 12, ""), "\x1b[40H\x1b[0m\x1b[2K");
}

TEST(StatusLine, TitlesOnlyForTerminalsThatTakeThemAndWithoutControls) {
    for (const char* term : {"xterm", "xterm-256color", "screen", "screen.xterm-256color", "tmux-256color",
                             "rxvt-unicode", "alacritty", "foot", "xterm-kitty", "st-256color"})
        EXPECT_TRUE(terminal_takes_titles(term)) << term;
    for (const char* term : {"", "linux", "vt100", "dumb", "ansi", "sun", "stterm?"})
        EXPECT_FALSE(terminal_takes_titles(term)) << term;

    // Titles go out as OSC 2 ended by BEL, as "name - status", or the name alone when the status
    // is empty.
    EXPECT_EQ(title_bytes("vgaintro", "frame 1234  scroll 567/2048"),
              "\x1b]2;vgaintro - frame 1234  scroll 567/2048\x07");
    EXPECT_EQ(title_bytes("vgaintro", ""), "\x1b]2;vgaintro\x07");
    // Valid UTF-8 such as é passes through, while ESC, BEL, the C1 control U+009C and the invalid
    // byte 0xFF each become '?'.
    EXPECT_EQ(title_bytes("vgaintro", "caf\xC3\xA9 \x1b]2;x\x07\xC2\x9C\xFF"), "\x1b]2;vgaintro - caf\xC3\xA9 ?]2;x???\x07");
}

} // namespace
} // namespace frontends::term
