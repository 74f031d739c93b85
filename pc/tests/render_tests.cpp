/*
 * Tests the picture built from the video state: DAC levels to 8 bits, mode 13h at 320x400 with
 * split screen and start address, and text mode at 720x400 with glyphs, the ninth column, blink
 * and cursor. It also checks that partial redraws keep the lines outside their range and that the
 * indexed picture expands to the RGB one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "pc/machine.hpp"
#include "pc/render.hpp"

namespace {

// Packs a 6-bit DAC colour into 0x00RRGGBB with the level conversion checked below.
std::uint32_t rgb8(const pc::Rgb6& c) {
    return static_cast<std::uint32_t>(pc::dac_to_8bit(c.r)) << 16 |
           static_cast<std::uint32_t>(pc::dac_to_8bit(c.g)) << 8 | pc::dac_to_8bit(c.b);
}

// Steps from retrace to retrace until the frame count reaches the target, so blink and cursor
// phases can be set exactly.
void run_to_frame(pc::Machine& m, std::uint64_t frame) {
    while (m.frames() < frame) m.advance_to(m.next_retrace_ns());
    ASSERT_EQ(m.frames(), frame);
}

TEST(Dac, EverySixBitLevelRoundsToEightBits) {
    for (int v = 0; v < 64; ++v) {
        // The 8-bit level is v * 255 / 63 rounded to nearest: 1 gives 4.05, so 4; 32 gives 129.5
        // and a bit, so 130.
        const auto expected = static_cast<int>(std::lround(v * 255.0 / 63.0));
        EXPECT_EQ(pc::dac_to_8bit(static_cast<std::uint8_t>(v)), expected) << "level " << v;
    }
    EXPECT_EQ(pc::dac_to_8bit(21), 85);
    EXPECT_EQ(pc::dac_to_8bit(42), 170);
    EXPECT_EQ(pc::dac_to_8bit(63), 255);
}

// Mode 13h with pixel row r filled with colour r + 1, and every DAC entry a colour of its own.
class Mode13 : public ::testing::Test {
protected:
    // Pixel row r holds byte r + 1, so a scan line's colour tells which row it shows; entry i has
    // red i & 63, green i >> 6 and blue 9, so no two entries share a colour. The 64 KiB window is
    // cleared first so bytes past the 64000 of the picture read as index 0.
    void SetUp() override {
        m.bios_set_mode(0x13);
        std::uint8_t* vram = m.memory() + 0xA0000;
        std::memset(vram, 0, 0x10000);
        for (int row = 0; row < 200; ++row) std::memset(vram + row * 320, row + 1, 320);
        for (int i = 0; i < 256; ++i) {
            m.dac().entries[i] = {static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>(i >> 6), 9};
        }
    }
    // Line compare is 10 bits spread over three registers: bits 0-7 in 18h, bit 8 in bit 4 of 07h,
    // bit 9 in bit 6 of 09h; the start address is high byte in 0Ch, low byte in 0Dh. For 3FFh all
    // three parts are set.
    void set_crtc(int line_compare, int start_address) {
        auto& r = m.crtc().regs;
        r[0x18] = static_cast<std::uint8_t>(line_compare);
        r[0x07] = static_cast<std::uint8_t>((r[0x07] & ~0x10) | ((line_compare >> 8) & 1) << 4);
        r[0x09] = static_cast<std::uint8_t>((r[0x09] & ~0x40) | ((line_compare >> 9) & 1) << 6);
        r[0x0C] = static_cast<std::uint8_t>(start_address >> 8);
        r[0x0D] = static_cast<std::uint8_t>(start_address);
        ASSERT_EQ(m.crtc().line_compare(), line_compare);
    }
    std::uint32_t colour(int index) const { return rgb8(m.dac().entries[index]); }

    pc::Machine m;
    pc::Image img;
};

TEST_F(Mode13, AfterTheModeSetEveryPixelRowFillsTwoScanLines) {
    pc::render(m, img);
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 400);
    for (int line = 0; line < 400; ++line) {
        for (int x : {0, 159, 319}) {
            ASSERT_EQ(img.pixels[line * 320 + x], colour(line / 2 + 1)) << "scan line " << line << " x " << x;
        }
    }
}

TEST_F(Mode13, SplitScreenAndStartAddress) {
    struct Probe {
        int line;
        int colour_index;
    };
    struct Case {
        int line_compare;
        int start_address;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // 7FFFh lies past the 64 KiB window: the region above the split shows colour 0.
        {400, 0x7FFF, {{0, 0}, {200, 0}, {399, 0}}},
        {0, 0x7FFF, {{0, 1}, {1, 1}, {2, 2}, {399, 200}}},
        {200, 0x7FFF, {{0, 0}, {199, 0}, {200, 1}, {201, 1}, {202, 2}, {399, 100}}},
        {201, 0x7FFF, {{200, 0}, {201, 1}, {203, 2}, {399, 100}}},
        {402, 0x7FFF, {{0, 0}, {399, 0}}},
        {0x3FF, 0x7FFF, {{0, 0}, {399, 0}}},
        // The start address counts four-byte units: 80 is one pixel row of 320 bytes.
        {0x3FF, 80, {{0, 2}, {1, 2}, {397, 200}, {398, 0}, {399, 0}}},
        {100, 80 * 50, {{0, 51}, {99, 100}, {100, 1}, {399, 150}}},
    };
    for (const Case& c : cases) {
        set_crtc(c.line_compare, c.start_address);
        pc::render(m, img);
        for (const Probe& p : c.probes) {
            for (int x : {0, 319}) {
                EXPECT_EQ(img.pixels[p.line * 320 + x], colour(p.colour_index))
                    << "line compare " << c.line_compare << ", start " << c.start_address << ", scan line "
                    << p.line << ", x " << x;
            }
        }
    }
}

TEST_F(Mode13, MemoryPastThePictureIsShownUpToTheEndOfTheWindow) {
    m.memory()[0xA0000 + 64000] = 77;
    m.memory()[0xA0000 + 0xFFFF] = 78;
    // Start address 64000 / 4 = 16000 units puts byte 64000, the first past the 200 rows, at the
    // top left.
    set_crtc(0x3FF, 64000 / 4);
    pc::render(m, img);
    EXPECT_EQ(img.pixels[0], colour(77));
    EXPECT_EQ(img.pixels[1], colour(0));
    // Scan lines 8 and 9 show bytes 65280..65599: the window ends at x = 255.
    EXPECT_EQ(img.pixels[8 * 320 + 255], colour(78));
    EXPECT_EQ(img.pixels[8 * 320 + 256], colour(0));
}

TEST_F(Mode13, RenderLinesRedrawsOnlyTheLinesAsked) {
    pc::render(m, img);
    std::memset(m.memory() + 0xA0000, 9, 320 * 200);
    pc::render_lines(m, img, 10, 12);
    EXPECT_EQ(img.pixels[9 * 320], colour(5));
    EXPECT_EQ(img.pixels[10 * 320], colour(9));
    EXPECT_EQ(img.pixels[11 * 320 + 319], colour(9));
    EXPECT_EQ(img.pixels[12 * 320], colour(7));
}

TEST_F(Mode13, TheIndexedPictureIsTheRgbOne) {
    // Since 7 is odd, i * 7 cut to a byte runs through all 256 indices across the picture.
    for (int i = 0; i < 320 * 200; ++i) m.memory()[0xA0000 + i] = static_cast<std::uint8_t>(i * 7);
    m.dac().entries[200] = {63, 1, 2};
    pc::render(m, img);
    pc::IndexedImage indexed;
    pc::render_indexed(m, indexed);
    pc::Image expanded;
    pc::expand(indexed, expanded);
    EXPECT_EQ(expanded.width, 320);
    EXPECT_EQ(expanded.height, 400);
    EXPECT_EQ(expanded.pixels, img.pixels);
}

TEST_F(Mode13, EveryDacLevelReachesThePicture) {
    for (int v = 0; v < 64; ++v) {
        const auto level = static_cast<std::uint8_t>(v);
        // Entry 1 is the colour of pixel row 0, so pixel 0 follows each new level.
        m.dac().entries[1] = {level, static_cast<std::uint8_t>(63 - v), level};
        pc::render(m, img);
        const std::uint32_t expected = static_cast<std::uint32_t>(pc::dac_to_8bit(level)) << 16 |
                                       static_cast<std::uint32_t>(pc::dac_to_8bit(63 - level)) << 8 |
                                       pc::dac_to_8bit(level);
        ASSERT_EQ(img.pixels[0], expected) << "level " << v;
    }
}

// Text mode 3 with the BIOS defaults after a mode set.
class TextMode : public ::testing::Test {
protected:
    void SetUp() override { m.bios_set_mode(0x03); }
    void put(int col, int row, std::uint8_t ch, std::uint8_t attr) {
        // Each text cell is two bytes from B8000h, character then attribute, 80 cells per row.
        std::uint8_t* cell = m.memory() + 0xB8000 + (row * 80 + col) * 2;
        cell[0] = ch;
        cell[1] = attr;
    }
    // A scan line is 720 pixels: 80 cells of 9 dots.
    std::uint32_t at(int x, int y) const { return img.pixels[y * 720 + x]; }
    std::uint32_t colour(int n) { return pc::text_colours(m)[n]; }
    // True when every dot of the cell has the colour c.
    bool cell_is(int col, int row, std::uint32_t c) const {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 9; ++x)
                if (at(col * 9 + x, row * 16 + y) != c) return false;
        return true;
    }
    // Bit 5 of the cursor start register 0Ah hides the cursor.
    void hide_cursor() { m.crtc().regs[0x0A] |= 0x20; }

    pc::Machine m;
    pc::Image img;
};

TEST_F(TextMode, TextColoursGoThroughTheAttributePaletteAndTheDac) {
    const auto colours = pc::text_colours(m);
    // Text colour n is the DAC entry named by attribute palette entry n; colour 6 uses entry 20,
    // so changing that entry changes it.
    for (int n = 0; n < 16; ++n) EXPECT_EQ(colours[n], rgb8(m.dac().entries[m.attribute().palette[n]])) << n;
    EXPECT_EQ(colours[6], rgb8(m.dac().entries[20]));
    m.dac().entries[20] = {63, 0, 0};
    EXPECT_EQ(pc::text_colours(m)[6], 0xFF0000u);
}

TEST_F(TextMode, AllCharactersDrawTheirGlyphWithTheNinthColumnRule) {
    hide_cursor();
    // Attribute 1Eh draws in colour 14 on colour 1; the 256 characters fill text rows 0 to 3.
    for (int ch = 0; ch < 256; ++ch) put(ch % 80, ch / 80, static_cast<std::uint8_t>(ch), 0x1E);
    pc::render(m, img);
    ASSERT_EQ(img.width, 720);
    ASSERT_EQ(img.height, 400);
    const std::uint32_t fg = colour(14);
    const std::uint32_t bg = colour(1);
    for (int ch = 0; ch < 256; ++ch) {
        const int x0 = (ch % 80) * 9;
        const int y0 = (ch / 80) * 16;
        const std::uint8_t* glyph = pc::font8x16(static_cast<std::uint8_t>(ch));
        // For C0h-DFh the ninth column repeats the eighth dot, bit 0, so line graphics join their
        // neighbours; every other character leaves it background.
        const bool repeats = ch >= 0xC0 && ch <= 0xDF;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Bit 7 is the leftmost dot, so dot x is bit 7 - x.
                ASSERT_EQ(at(x0 + x, y0 + y), (glyph[y] >> (7 - x)) & 1 ? fg : bg)
                    << "char " << ch << " dot " << x << "," << y;
            }
            ASSERT_EQ(at(x0 + 8, y0 + y), repeats && (glyph[y] & 1) ? fg : bg) << "char " << ch << " row " << y;
        }
    }
}

TEST_F(TextMode, BlinkingTextTogglesEvery16FramesWhenBlinkIsOn) {
    hide_cursor();
    put(0, 0, 0xDB, 0x9E);  // blinking yellow full block on blue
    put(1, 0, 0xDB, 0x1E);  // the same without the blink bit
    struct Case {
        std::uint64_t frame;
        bool shown;
    };
    // The blinking cell shows through frames 0-15, shows only background through 16-31, and shows
    // again at 32.
    for (const Case c : {Case{0, true}, Case{15, true}, Case{16, false}, Case{31, false}, Case{32, true}}) {
        run_to_frame(m, c.frame);
        pc::render(m, img);
        EXPECT_TRUE(cell_is(0, 0, c.shown ? colour(14) : colour(1))) << "frame " << c.frame;
        EXPECT_TRUE(cell_is(1, 0, colour(14))) << "frame " << c.frame;
    }
    // With blinking off bit 7 selects the bright backgrounds and nothing blinks.
    m.attribute().blink_enabled = false;
    put(2, 0, ' ', 0x9E);
    pc::render(m, img);
    EXPECT_TRUE(cell_is(0, 0, colour(14)));
    // With blinking off, attribute 9Eh's bit 7 brightens background 1 to 9.
    EXPECT_TRUE(cell_is(2, 0, colour(9)));
}

TEST_F(TextMode, CursorTakesTheCellsForegroundAndBlinksEvery8Frames) {
    put(10, 5, ' ', 0x1C);
    auto& r = m.crtc().regs;
    // The cursor location is a cell index: row 5 column 10 is 410, split into high byte 0Eh and
    // low byte 0Fh.
    const int location = 5 * 80 + 10;
    r[0x0E] = static_cast<std::uint8_t>(location >> 8);
    r[0x0F] = static_cast<std::uint8_t>(location);
    r[0x0A] = 14;
    r[0x0B] = 15;
    const int x = 10 * 9;
    const int y = 5 * 16;
    auto cursor_drawn = [&] {
        pc::render(m, img);
        bool all = true;
        for (int dx = 0; dx < 9; ++dx) all = all && at(x + dx, y + 14) == colour(12) && at(x + dx, y + 15) == colour(12);
        if (!all) return false;
        EXPECT_EQ(at(x, y + 13), colour(1));  // the lines outside the shape stay background
        return true;
    };
    EXPECT_TRUE(cursor_drawn());
    // The cursor is on for frames 0-7, off from 8 and on again at 16.
    run_to_frame(m, 8);
    EXPECT_FALSE(cursor_drawn());
    run_to_frame(m, 16);
    EXPECT_TRUE(cursor_drawn());
    r[0x0A] = 14 | 0x20;  // hidden
    EXPECT_FALSE(cursor_drawn());
    r[0x0A] = 15;
    r[0x0B] = 14;  // start below end: no cursor
    EXPECT_FALSE(cursor_drawn());
}

TEST_F(TextMode, RenderLinesRedrawsOnlyTheRowsAsked) {
    hide_cursor();
    pc::render(m, img);
    put(0, 2, 0xDB, 0x0F);
    put(0, 5, 0xDB, 0x0F);
    pc::render_lines(m, img, 5 * 16, 6 * 16);
    EXPECT_TRUE(cell_is(0, 2, colour(0)));  // not asked for: the old picture stays
    EXPECT_TRUE(cell_is(0, 5, colour(15)));
    // A picture of another size is no base for a part: everything is drawn.
    pc::Image small;
    pc::render_lines(m, small, 5 * 16, 6 * 16);
    ASSERT_EQ(small.width, 720);
    EXPECT_EQ(small.pixels[2 * 16 * 720], colour(15));
}

// The indexed picture (recordings, the browser) is the RGB one through its colour table, in
// both modes, with cursor and line-graphics columns; a part redraws only its lines.
TEST_F(TextMode, TheIndexedPictureIsTheRgbOne) {
    // A C4h line graphic, whose ninth column repeats, and a cell in the last row and column, both
    // compared with the RGB picture.
    put(3, 4, 0xC4, 0x1E);
    put(79, 24, 'A', 0x4F);
    pc::render(m, img);
    pc::IndexedImage indexed;
    pc::render_indexed(m, indexed);
    pc::Image expanded;
    pc::expand(indexed, expanded);
    EXPECT_EQ(expanded.width, 720);
    EXPECT_EQ(expanded.pixels, img.pixels);

    put(0, 5, 0xDB, 0x0F);
    put(0, 7, 0xDB, 0x0F);
    // Only row 5 is redrawn; the block put at row 7 stays unseen.
    pc::render_indexed_lines(m, indexed, 5 * 16, 6 * 16);
    pc::expand(indexed, expanded);
    EXPECT_EQ(expanded.pixels[5 * 16 * 720], colour(15));
    EXPECT_EQ(expanded.pixels[7 * 16 * 720], colour(0));  // not asked for
}

TEST_F(TextMode, StartAddressCountsCharacterCells) {
    hide_cursor();
    put(0, 1, 0xDB, 0x0F);
    auto& r = m.crtc().regs;
    // In text mode start address 80 is one row of 80 cells, so text row 1 appears at the top.
    r[0x0C] = 0;
    r[0x0D] = 80;
    pc::render(m, img);
    EXPECT_TRUE(cell_is(0, 0, colour(15)));
}

} // namespace
