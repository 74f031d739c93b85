/*
 * Checks the code page 437 tables: sample code points in every range, ASCII mapping to itself,
 * codes 01h-FFh mapping to distinct printable code points, and the 8x16 font's blank glyphs and
 * box-drawing edges.
 */
#include <gtest/gtest.h>

#include <bit>
#include <map>

#include "pc/render.hpp"

namespace {

TEST(Cp437, SpotChecksAcrossEveryRange) {
    // Code 00h maps to a space and FFh to the no-break space U+00A0, so both read as blank cells.
    const std::map<int, char32_t> cases = {
        {0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'}, {0x07, U'•'}, {0x0A, U'◙'},
        {0x0D, U'♪'}, {0x10, U'►'}, {0x11, U'◄'}, {0x14, U'¶'}, {0x15, U'§'}, {0x1A, U'→'},
        {0x1B, U'←'}, {0x1E, U'▲'}, {0x1F, U'▼'}, {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'},
        {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x81, U'ü'}, {0x8E, U'Ä'}, {0x99, U'Ö'}, {0x9A, U'Ü'},
        {0x9E, U'₧'}, {0x9F, U'ƒ'}, {0xA8, U'¿'}, {0xA9, U'⌐'}, {0xB0, U'░'}, {0xB1, U'▒'},
        {0xB2, U'▓'}, {0xB3, U'│'}, {0xBA, U'║'}, {0xBB, U'╗'}, {0xC4, U'─'}, {0xC9, U'╔'},
        {0xCD, U'═'}, {0xCE, U'╬'}, {0xD9, U'┘'}, {0xDA, U'┌'}, {0xDB, U'█'}, {0xDC, U'▄'},
        {0xDD, U'▌'}, {0xDE, U'▐'}, {0xDF, U'▀'}, {0xE0, U'α'}, {0xE1, U'ß'}, {0xE3, U'π'},
        {0xE6, U'µ'}, {0xEA, U'Ω'}, {0xEC, U'∞'}, {0xF0, U'≡'}, {0xF1, U'±'}, {0xF6, U'÷'},
        {0xF8, U'°'}, {0xF9, U'∙'}, {0xFA, U'·'}, {0xFB, U'√'}, {0xFC, U'ⁿ'}, {0xFD, U'²'},
        {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(pc::cp437_to_unicode(static_cast<std::uint8_t>(code)), expected)
            << "code " << std::hex << code;
    }
}

TEST(Cp437, AsciiMapsToItself) {
    for (int code = 0x20; code < 0x7F; ++code) {
        EXPECT_EQ(pc::cp437_to_unicode(static_cast<std::uint8_t>(code)), static_cast<char32_t>(code));
    }
}

TEST(Cp437, EveryCodeButTheBlankCellHasItsOwnPrintableCodePoint) {
    std::map<char32_t, int> back;
    // Code 0 is left out because it shares U+0020 with 20h; an emplace that finds its code point
    // already taken fails the test.
    for (int code = 1; code < 256; ++code) {
        const char32_t u = pc::cp437_to_unicode(static_cast<std::uint8_t>(code));
        EXPECT_GE(u, U' ') << "code " << code << " maps to a control";
        EXPECT_FALSE(u >= 0x7F && u < 0xA0) << "code " << code << " maps to a C1 control";
        const auto [it, fresh] = back.emplace(u, code);
        EXPECT_TRUE(fresh) << "codes " << it->second << " and " << code << " share U+" << std::hex
                           << static_cast<unsigned>(u);
    }
    // Reads the map back: the code stored for each code point must produce that code point again.
    for (const auto& [u, code] : back) EXPECT_EQ(pc::cp437_to_unicode(static_cast<std::uint8_t>(code)), u);
}

TEST(Font8x16, BlankExactlyForTheBlankCharacters) {
    for (int code = 0; code < 256; ++code) {
        const std::uint8_t* glyph = pc::font8x16(static_cast<std::uint8_t>(code));
        int dots = 0;
        // Counts the lit dots over all 16 rows; a glyph is blank only when the count is zero.
        for (int y = 0; y < 16; ++y) dots += std::popcount(glyph[y]);
        // 00h, 20h and FFh are the only codes drawn with no dots.
        const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
        EXPECT_EQ(dots == 0, blank) << "code " << std::hex << code;
    }
}

TEST(Font8x16, LineGraphicsReachTheCellEdges) {
    // The box drawings join their neighbours: a horizontal line runs through dot columns
    // 0 and 7, a vertical one through rows 0 and 15.
    const std::uint8_t* horizontal = pc::font8x16(0xC4);
    const std::uint8_t* vertical = pc::font8x16(0xB3);
    const std::uint8_t* full = pc::font8x16(0xDB);
    bool has_line = false;
    // A horizontal line is a row of 0xFF, all eight dot columns lit.
    for (int y = 0; y < 16; ++y) has_line |= horizontal[y] == 0xFF;
    EXPECT_TRUE(has_line);
    EXPECT_NE(vertical[0], 0);
    // The vertical line's top and bottom rows match and are non-zero, so it reaches both cell
    // edges.
    EXPECT_EQ(vertical[0], vertical[15]);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(full[y], 0xFF);
}

} // namespace
