#include <gtest/gtest.h>

#include "tools/packer/errors.hpp"
#include "tools/packer/font_drawings.hpp"

namespace packer {
namespace {

std::string drawing(int rows, const std::string& row) {
    std::string out;
    for (int i = 0; i < rows; ++i) out += row + "\n";
    return out;
}

TEST(FontDrawings, LaysGlyphsOutInBandsAndMapsEveryName) {
    std::string source = "height 4\ncell 100\ncolour . 0\ncolour x 7\n";
    const char* names[] = {"A a", "B", "space", "code:200", "\""};
    for (const char* name : names) source += std::string("glyph ") + name + "\n" + drawing(4, "x.x");
    const Font font = parse_font_drawings(source, 4, "f.txt");
    // Three glyphs of 100 pixels fit in a 320-pixel band; the fourth starts the next band.
    EXPECT_EQ(font.offsets['A'], 0);
    EXPECT_EQ(font.offsets['a'], 0);
    EXPECT_EQ(font.offsets['B'], 100);
    EXPECT_EQ(font.offsets[' '], 200);
    EXPECT_EQ(font.offsets[200], 4 * 320);
    EXPECT_EQ(font.offsets['"'], 4 * 320 + 100);
    EXPECT_EQ(font.offsets['Z'], 0);  // no glyph of its own: the one at offset 0
    EXPECT_EQ(font.picture[100], 7);
    EXPECT_EQ(font.picture[101], 0);
    EXPECT_EQ(font.picture[3 * 320 + 102], 7);
}

TEST(FontDrawings, PlacedGlyphsAndTheirFormatReadBack) {
    const std::string source = "height 2\ncolour . 0\ncolour x 5\ncolour y 9\nglyph A at 0\nxy\nyx\nglyph B b at 641\nyyy\nx\n";
    const Font font = parse_font_drawings(source, 2, "f.txt");
    EXPECT_EQ(font.offsets['b'], 641);
    EXPECT_EQ(font.picture[641 + 320], 5);
    const Font again = parse_font_drawings(format_font_drawings(font, 3, 2), 2, "again.txt");
    EXPECT_EQ(again.picture, font.picture);
    EXPECT_EQ(again.offsets, font.offsets);
}

TEST(FontDrawings, RefusesDrawingsThatDoNotFit) {
    const std::pair<std::string, std::string> cases[] = {
        {"height 2\ncell 2\ncolour . 0\nglyph A\n...\n..\n", "f.txt:5: drawing width of glyph A = 3 breaks the limit: at most cell = 2"},
        {"height 2\ncolour . 0\nglyph A\n.z\n..\n", "f.txt:4: symbol 'z' has no colour line"},
        {"height 2\ncolour . 0\nglyph A\n..\n", "f.txt:3: glyph A: its drawing needs 2 lines"},
        {"height 1\ncolour . 0\nglyph A\n.\n", "font height = 1 breaks the limit: at least ScrollHeight = 2"},
        {"height 2\ncolour . 0\nglyph A at 5\n.\n.\n", "the first glyph must lie at offset 0"},
        {"height 2\ncolour . 0\nglyph A\n.\n.\nglyph B A\n.\n.\n", "glyph A is drawn twice"},
        {"height 2\ncolour . 0\ncolour x 1\nglyph A\n.x\n.\nglyph B at 1\n.\n.\n", "glyph B overlaps another glyph"},
        {"height 2\ncolour . 0\nglyph A\n.\n.\nglyph B at 63999\n..\n..\n", "breaks the limit: at most 64000"},
        {"height 2\ncolour . 0\nglyph Ab\n.\n.\n", "\"Ab\" is not a character name"},
        {"height 2\nwidth 3\n", "unknown line \"width\""},
        {"height 2\n", "no glyph drawn"},
    };
    for (const auto& [source, message] : cases) {
        try {
            parse_font_drawings(source, 2, "f.txt");
            ADD_FAILURE() << "accepted: " << source;
        } catch (const SourceError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace packer
