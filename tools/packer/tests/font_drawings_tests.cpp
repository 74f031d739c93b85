/*
 * Tests parse_font_drawings, which reads a font source of `height`, `cell`, `colour` symbol lines
 * and `glyph` drawings, or one whole `pixels` picture of hex digits, into a Font of picture bytes
 * (320 per row, at most 64000) and a glyph offset for each character code. Drawn glyphs are laid
 * out left to right in bands as tall as the font, unless `at N` places them. Fonts also go out
 * through format_font_drawings, format_font_pixels and format_font, and are expected to parse back
 * equal. Refusals are SourceErrors checked by a part of their message.
 */
#include <gtest/gtest.h>

#include "tools/packer/errors.hpp"
#include "tools/packer/font_drawings.hpp"

namespace packer {
namespace {

// Repeats one drawing row `rows` times, each ending in a line break; an empty row gives only line
// breaks, a blank drawing.
std::string drawing(int rows, const std::string& row) {
    std::string out;
    for (int i = 0; i < rows; ++i) out += row + "\n";
    return out;
}

TEST(FontDrawings, LaysGlyphsOutInBandsAndMapsEveryName) {
    std::string source = "height 4\ncell 100\ncolour . 0\ncolour x 7\n";
    const char* names[] = {"A a", "B", "space", "code:200", "\""};
    // "A a" gives one glyph two characters; "space", "code:200" and "\"" name characters that
    // cannot stand as themselves.
    for (const char* name : names) source += std::string("glyph ") + name + "\n" + drawing(4, "x.x");
    // The second argument is the scroll height the font height must reach (the refusals below give
    // "at least ScrollHeight = 2"); 4 here meets it exactly.
    const Font font = parse_font_drawings(source, 4, "f.txt");
    // Three glyphs of 100 pixels fit in a 320-pixel band; the fourth starts the next band.
    EXPECT_EQ(font.offsets['A'], 0);
    EXPECT_EQ(font.offsets['a'], 0);
    EXPECT_EQ(font.offsets['B'], 100);
    EXPECT_EQ(font.offsets[' '], 200);
    // The second band starts one font height of 320-pixel rows down: 4 * 320 = 1280.
    EXPECT_EQ(font.offsets[200], 4 * 320);
    EXPECT_EQ(font.offsets['"'], 4 * 320 + 100);
    EXPECT_EQ(font.offsets['Z'], 0);  // no glyph of its own: the one at offset 0
    // Glyph B starts at 100 and its rows are "x.x": colour 7, then 0, then 7 at column 102.
    EXPECT_EQ(font.picture[100], 7);
    EXPECT_EQ(font.picture[101], 0);
    EXPECT_EQ(font.picture[3 * 320 + 102], 7);
}

TEST(FontDrawings, PlacedGlyphsAndTheirFormatReadBack) {
    // Glyph B's rows differ in width ("yyy", then "x"); only its rows are written, so its placed
    // offset 641 must not overlap A at 0.
    const std::string source = "height 2\ncolour . 0\ncolour x 5\ncolour y 9\nglyph A at 0\nxy\nyx\nglyph B b at 641\nyyy\nx\n";
    const Font font = parse_font_drawings(source, 2, "f.txt");
    EXPECT_EQ(font.offsets['b'], 641);
    // 641 + 320 is the first pixel of B's second row, drawn as 'x' (colour 5).
    EXPECT_EQ(font.picture[641 + 320], 5);
    // A font written back as drawings must read back to the same picture and offsets.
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
            // No exception means the bad source was taken.
            ADD_FAILURE() << "accepted: " << source;
        } catch (const SourceError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// Auto-placed glyphs past the end of the picture were stored at their offset modulo 65536
// when their drawings were blank.
TEST(FontDrawings, AutoPlacedGlyphPastThePictureIsRefused) {
    // Glyph A is 320 pixels wide and 200 rows tall, so it fills the whole band; B is then placed
    // at 200 * 320 = 64000, one past the last picture byte, with a blank drawing.
    std::string source = "height 200\ncell 320\ncolour . 0\nglyph A\n" + drawing(200, ".") + "glyph B\n" + drawing(200, "");
    try {
        parse_font_drawings(source, 2, "f.txt");
        ADD_FAILURE() << "accepted a glyph at offset 64000";
    } catch (const SourceError& e) {
        EXPECT_NE(std::string(e.what()).find("offset of glyph B = 64000 breaks the limit: at most 63999"), std::string::npos)
            << e.what();
    }
}

TEST(FontDrawings, NumbersAreDecimalOrHexNeverOctal) {
    // 010 reads as ten, not eight: height, cell and colour are 10, so A is 1 + 9 = 10 rows, B
    // comes one cell on at 10, and 0x20 puts C at 32.
    const Font font = parse_font_drawings("height 010\ncell 010\ncolour . 0\ncolour x 010\nglyph A\nx\n" + drawing(9, ".") +
                                              "glyph B\n" + drawing(10, "x") + "glyph C at 0x20\n" + drawing(10, "."),
                                          10, "f.txt");
    EXPECT_EQ(font.offsets['B'], 10);
    EXPECT_EQ(font.offsets['C'], 32);
    EXPECT_EQ(font.picture[0], 10);
}

TEST(FontDrawings, WholePictureWithPlacedNames) {
    std::string rows;
    // Every pixel is (x + y) & 0xFF, written as two lowercase hex digits, so each row is 640
    // digits.
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            static const char* kHex = "0123456789abcdef";
            const int v = (x + y) & 0xFF;
            rows += kHex[v >> 4];
            rows += kHex[v & 15];
        }
        rows += "\n";
    }
    // After `pixels`, glyph lines carry only `at N`; offset 65535 is taken though it lies past the
    // picture, as 0 to 65535 is the range.
    const Font font = parse_font_drawings("height 0\npixels\n" + rows + "glyph A a at 1\nglyph code:200 at 65535\n", 0, "f.txt");
    // Byte 321 is x = 1, y = 1: (1 + 1) & 0xFF = 2.
    EXPECT_EQ(font.picture[321], 2);
    EXPECT_EQ(font.picture[63999], (319 + 199) & 0xFF);
    EXPECT_EQ(font.offsets['A'], 1);
    EXPECT_EQ(font.offsets['a'], 1);
    EXPECT_EQ(font.offsets[200], 65535);
    // A character without a glyph keeps offset 0.
    EXPECT_EQ(font.offsets['B'], 0);
    EXPECT_EQ(parse_font_drawings(format_font_pixels(font, 0), 0, "again.txt"), font);

    const std::pair<std::string, std::string> bad[] = {
        {"pixels\n" + rows.substr(0, 641 * 10), "f.txt:1: pixels: the picture needs 200 lines"},
        {"pixels\n" + rows.substr(0, 639) + "\n", "f.txt:2: pixels: hex digits in the row = 639 breaks the limit: exactly 640"},
        {"pixels\n" + std::string(640, 'g') + "\n", "f.txt:2: pixels: \"gg\" is not two hex digits"},
        {"pixels\n" + rows + "glyph A\n", "after pixels, a glyph line gives its offset (at N) and no drawing"},
        {"pixels\n" + rows + "glyph A at 65536\n", "glyph offset = 65536 breaks the limit: 0 to 65535"},
        {"pixels\n" + rows + "pixels\n", "pixels: given twice"},
        {"colour . 0\nglyph A\n.\n.\npixels\n" + rows, "pixels: the whole picture must come before the first glyph"},
    };
    for (const auto& [source, message] : bad) {
        try {
            parse_font_drawings(source, 2, "f.txt");
            ADD_FAILURE() << "accepted: " << message;
        } catch (const SourceError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// unpack writes drawings where they give the font back, else the whole picture.
TEST(FontDrawings, FormatGivesTheFontBackEitherWay) {
    Font drawn = parse_font_drawings("height 2\ncolour . 0\ncolour x 5\nglyph A\nx\n.x\nglyph B\n.x\nx\n", 2, "f.txt");
    // When drawings give the font back, format_font writes them and no `pixels` block.
    EXPECT_EQ(format_font(drawn, 2, 2).find("pixels"), std::string::npos);
    EXPECT_EQ(parse_font_drawings(format_font(drawn, 2, 2), 2, "f.txt"), drawn);

    std::vector<Font> others(5, drawn);
    // Each copy breaks the drawings in one way; 256 distinct values at every seventh byte exceed
    // what colour lines are expected to carry here.
    for (std::size_t i = 0; i < 256; ++i) others[0].picture[i * 7] = static_cast<std::uint8_t>(i);  // 256 colours
    others[1].picture[40'000] = 9;                                                                   // outside every glyph
    others[2].offsets['C'] = 64'500;                                                                 // past the picture
    for (auto& o : others[3].offsets) o = 3;                                                         // nothing at 0
    others[4].offsets['Q'] = 63'999;                                                                 // runs past the end
    for (const Font& font : others) {
        const std::string text = format_font(font, 2, 2);
        EXPECT_NE(text.find("pixels"), std::string::npos);
        // Whichever form format_font picks, the font must parse back equal.
        EXPECT_EQ(parse_font_drawings(text, 2, "f.txt"), font);
    }
}

} // namespace
} // namespace packer
