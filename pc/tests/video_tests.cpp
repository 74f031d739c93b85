// What the screen shows, from hand-made machine states: the page and the cursor with a
// moved start address, the split screen, blinking, the DAC, and the tracking of what
// changed from frame to frame.
#include <gtest/gtest.h>

#include "pc/machine.hpp"
#include "pc/video.hpp"

namespace pc {
namespace {

void poke_cell(Machine& m, int col, int row, std::uint8_t ch, std::uint8_t attr) {
    std::uint8_t* p = m.memory() + 0xB8000 + (row * 80 + col) * 2;
    p[0] = ch;
    p[1] = attr;
}

void set_crtc(Machine& m, int reg, std::uint8_t v) { m.crtc().regs[static_cast<std::size_t>(reg)] = v; }

void set_start(Machine& m, std::uint16_t start) {
    set_crtc(m, 0x0C, static_cast<std::uint8_t>(start >> 8));
    set_crtc(m, 0x0D, static_cast<std::uint8_t>(start));
}

void set_cursor(Machine& m, std::uint16_t location) {
    set_crtc(m, 0x0E, static_cast<std::uint8_t>(location >> 8));
    set_crtc(m, 0x0F, static_cast<std::uint8_t>(location));
}

TEST(TextPage, CellsAndCursorFollowTheStartAddress) {
    Machine m;
    poke_cell(m, 3, 2, 'S', 0x1E);  // yellow on blue, at the page start below
    set_start(m, 2 * 80);           // the page begins at row 2 of memory
    set_cursor(m, 2 * 80 + 5 * 80 + 7);
    TextPage page;
    text_page(m, page);
    EXPECT_EQ(page.at(3, 0), (TextCell{'S', 14, 1, false, false}));
    EXPECT_EQ(page.cursor.col, 7);
    EXPECT_EQ(page.cursor.row, 5);
    EXPECT_EQ(page.cursor.location, 7 * 80 + 7);  // as the program set it
    EXPECT_TRUE(page.cursor.enabled);
    EXPECT_EQ(text_page_bytes(m)[3 * 2], 'S');
    // A cursor above the page start is off the page.
    set_cursor(m, 10);
    EXPECT_FALSE(text_cursor(m).enabled);
}

TEST(TextPage, ThePageWrapsInTheTextWindow) {
    Machine m;
    set_start(m, 0x4000 - 40);  // the last 40 cells of the 32 KiB window, then its start
    m.memory()[0xB8000 + 0x8000 - 80] = 'E';
    m.memory()[0xB8000] = 'W';
    TextPage page;
    text_page(m, page);
    EXPECT_EQ(page.at(0, 0).ch, 'E');
    EXPECT_EQ(page.at(40, 0).ch, 'W');
}

TEST(TextPage, BlinkingHidesInTheOffPhaseOrGivesBrightBackgrounds) {
    Machine m;
    poke_cell(m, 5, 5, 'B', 0x9F);  // blinking white on blue, or white on bright blue
    TextPage page;
    text_page(m, page);
    EXPECT_EQ(page.at(5, 5), (TextCell{'B', 15, 1, true, false}));
    m.advance_to(frame_start_ns(16));
    text_page(m, page);
    EXPECT_TRUE(page.at(5, 5).blink_hidden);
    EXPECT_TRUE(page.cursor.phase_on);  // the cursor blinks every 8 frames: on again from 16
    m.attribute().blink_enabled = false;
    text_page(m, page);
    EXPECT_EQ(page.at(5, 5), (TextCell{'B', 15, 9, false, false}));
}

TEST(Graphics, TheSplitShowsMemoryFromZeroBelowItsLine) {
    Machine m;
    m.bios_set_mode(0x13);
    for (int row = 0; row < 200; ++row) m.memory()[0xA0000 + row * 320] = static_cast<std::uint8_t>(row);
    // Line compare 100 (bits 8 and 9 clear), start address 80 (4-byte units: row 1).
    set_crtc(m, 0x18, 100);
    set_crtc(m, 0x07, m.crtc().regs[0x07] & ~0x10);
    set_crtc(m, 0x09, m.crtc().regs[0x09] & ~0x40);
    set_start(m, 80);
    std::uint8_t line[320];
    const struct {
        int scan_line;
        std::uint8_t first_pixel;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {99, 50}, {100, 0}, {101, 0}, {102, 1}, {399, 149}};
    for (const auto& c : cases) {
        graphics_scan_line(m, c.scan_line, line);
        EXPECT_EQ(line[0], c.first_pixel) << "scan line " << c.scan_line;
    }
    // Start address 7FFFh points past the 64 KiB window: colour 0 above the split.
    m.memory()[0xA0000 + 5] = 9;
    set_start(m, 0x7FFF);
    graphics_scan_line(m, 0, line);
    EXPECT_EQ(line[5], 0);
}

TEST(Palette, SixBitLevelsBecomeEightBitRgb) {
    Machine m;
    m.dac().entries[7] = {63, 21, 0};
    EXPECT_EQ(palette_rgb(m)[7], 0xFF5500u);
    EXPECT_EQ(text_colours(m)[7], 0xFF5500u);  // text colour 7 is DAC entry 7
}

TEST(ChangedRows, UnionOfSuccessiveChanges) {
    struct Case {
        ChangedRows a, b, expected;
    };
    const Case cases[] = {
        {{true, 0, 16}, {true, 32, 48}, {true, 0, 48}},
        {{true, 16, 32}, {true, 0, 0}, {true, 16, 32}},
        {{true, 0, 0}, {true, 16, 32}, {true, 16, 32}},
        {{true, 0, 16}, {false, 0, 0}, {false, 0, 0}},
        {{false, 0, 0}, {true, 0, 16}, {false, 0, 0}},
    };
    for (const Case& c : cases) {
        ChangedRows r = c.a;
        r.add(c.b);
        EXPECT_EQ(r.known, c.expected.known);
        if (r.known) {
            EXPECT_EQ(r.first, c.expected.first);
            EXPECT_EQ(r.last, c.expected.last);
        }
    }
}

class WatcherText : public ::testing::Test {
protected:
    void SetUp() override {
        m.bios_set_mode(0x03);
        ChangedRows rows;
        ASSERT_TRUE(snap.update(m, rows));  // the first picture is new
        EXPECT_FALSE(rows.known);
    }
    void run_to_frame(std::uint64_t frame) {
        while (m.frames() < frame) m.advance_to(m.next_retrace_ns());
    }
    pc::Machine m;
    VideoWatcher snap;
    ChangedRows rows;
};

TEST_F(WatcherText, NothingChangedNothingToDraw) {
    EXPECT_FALSE(snap.update(m, rows));
    run_to_frame(7);  // still the first half of the cursor blink
    EXPECT_FALSE(snap.update(m, rows));
}

TEST_F(WatcherText, ACellChangeMarksItsTextRow) {
    m.memory()[0xB8000 + (10 * 80 + 5) * 2] = 'x';
    ASSERT_TRUE(snap.update(m, rows));
    ASSERT_TRUE(rows.known);
    EXPECT_EQ(rows.first, 160);
    EXPECT_EQ(rows.last, 176);
}

TEST_F(WatcherText, TheCursorBlinkMarksTheCursorRow) {
    auto& r = m.crtc().regs;
    const int location = 12 * 80 + 40;
    r[0x0E] = static_cast<std::uint8_t>(location >> 8);
    r[0x0F] = static_cast<std::uint8_t>(location);
    ASSERT_TRUE(snap.update(m, rows));  // the cursor moved: a register changed
    EXPECT_FALSE(rows.known);
    run_to_frame(8);
    ASSERT_TRUE(snap.update(m, rows));
    ASSERT_TRUE(rows.known);
    EXPECT_EQ(rows.first, 192);
    EXPECT_EQ(rows.last, 208);
    // A hidden cursor does not blink.
    r[0x0A] |= 0x20;
    ASSERT_TRUE(snap.update(m, rows));
    run_to_frame(16);
    EXPECT_FALSE(snap.update(m, rows));
}

TEST_F(WatcherText, TextBlinkMarksRowsWithBlinkingCellsOnlyWhileBlinkIsOn) {
    m.crtc().regs[0x0A] |= 0x20;
    m.memory()[0xB8000 + (3 * 80) * 2 + 1] = 0x8F;
    ASSERT_TRUE(snap.update(m, rows));
    run_to_frame(16);
    ASSERT_TRUE(snap.update(m, rows));
    ASSERT_TRUE(rows.known);
    EXPECT_EQ(rows.first, 48);
    EXPECT_EQ(rows.last, 64);
    m.attribute().blink_enabled = false;
    ASSERT_TRUE(snap.update(m, rows));
    run_to_frame(32);
    EXPECT_FALSE(snap.update(m, rows));
}

TEST_F(WatcherText, PaletteChangesMayTouchEveryRow) {
    m.dac().entries[7].r = 1;
    ASSERT_TRUE(snap.update(m, rows));
    EXPECT_FALSE(rows.known);
}

TEST(WatcherGraphics, FrameBufferWritesAreNoticed) {
    pc::Machine m;
    m.bios_set_mode(0x13);
    VideoWatcher snap;
    ChangedRows rows;
    ASSERT_TRUE(snap.update(m, rows));
    EXPECT_FALSE(snap.update(m, rows));
    m.memory()[0xA0000 + 64000 - 1] = 5;
    EXPECT_TRUE(snap.update(m, rows));
    EXPECT_FALSE(rows.known);
}

TEST(WatcherWithoutCursorBlink, AFrameIsSkippedOnlyWhenNothingShownChanged) {
    pc::Machine m;
    // As the terminal uses it: the terminal blinks its own cursor.
    VideoWatcher watcher(false);
    ChangedRows rows;
    auto unchanged = [&](pc::Machine& mm) { return !watcher.update(mm, rows); };
    EXPECT_FALSE(unchanged(m));  // nothing known yet
    EXPECT_TRUE(unchanged(m));
    const struct {
        const char* what;
        void (*change)(pc::Machine&);
    } cases[] = {
        {"a cell in the last row", [](pc::Machine& mm) { poke_cell(mm, 79, 24, 'x', 0x07); }},
        {"a DAC entry of a text colour", [](pc::Machine& mm) { mm.dac().entries[63] = {1, 2, 3}; }},
        {"the cursor place", [](pc::Machine& mm) { set_crtc(mm, 0x0F, 5); }},
        {"the cursor shape", [](pc::Machine& mm) { set_crtc(mm, 0x0A, 0x20); }},
        {"the start address", [](pc::Machine& mm) { set_crtc(mm, 0x0D, 80); }},
        {"blinking switched off", [](pc::Machine& mm) { mm.attribute().blink_enabled = false; }},
    };
    for (const auto& c : cases) {
        c.change(m);
        EXPECT_FALSE(unchanged(m)) << c.what;
        EXPECT_TRUE(unchanged(m)) << c.what;
    }
    // A DAC entry that no text colour uses shows nothing new.
    m.dac().entries[200] = {9, 9, 9};
    EXPECT_TRUE(unchanged(m));
    watcher.forget();
    EXPECT_FALSE(unchanged(m));
}

} // namespace
} // namespace pc
