/*
 * Checks that Snapshot::update reports whether the picture changed and which scan lines need
 * redrawing, with rows.known false meaning the whole picture. The fixture sets text mode 03 and
 * takes the first snapshot, so each test starts from a picture with no pending change.
 */
#include <gtest/gtest.h>

#include "frontends/sdl/snapshot.hpp"
#include "pc/machine.hpp"

namespace {

using frontends::sdl::ChangedRows;
using frontends::sdl::Snapshot;

class SnapshotText : public ::testing::Test {
protected:
    void SetUp() override {
        m.bios_set_mode(0x03);
        ChangedRows rows;
        ASSERT_TRUE(snap.update(m, rows));  // the first picture is new
        EXPECT_FALSE(rows.known);
    }
    // Advances one retrace at a time, so the frame counter that drives both blinks is exact.
    void run_to_frame(std::uint64_t frame) {
        while (m.frames() < frame) m.advance_to(m.next_retrace_ns());
    }
    pc::Machine m;
    Snapshot snap;
    ChangedRows rows;
};

TEST_F(SnapshotText, NothingChangedNothingToDraw) {
    EXPECT_FALSE(snap.update(m, rows));
    run_to_frame(7);  // still the first half of the cursor blink
    EXPECT_FALSE(snap.update(m, rows));
}

TEST_F(SnapshotText, ACellChangeMarksItsTextRow) {
    m.memory()[0xB8000 + (10 * 80 + 5) * 2] = 'x';
    ASSERT_TRUE(snap.update(m, rows));
    ASSERT_TRUE(rows.known);
    EXPECT_EQ(rows.first, 160);
    EXPECT_EQ(rows.last, 176);
}

TEST_F(SnapshotText, TheCursorBlinkMarksTheCursorRow) {
    auto& r = m.crtc().regs;
    const int location = 12 * 80 + 40;
    // CRTC registers 0x0E and 0x0F take the high and low bytes of the cursor location, here 1000.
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

TEST_F(SnapshotText, TextBlinkMarksRowsWithBlinkingCellsOnlyWhileBlinkIsOn) {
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

TEST_F(SnapshotText, PaletteChangesMayTouchEveryRow) {
    m.dac().entries[7].r = 1;
    ASSERT_TRUE(snap.update(m, rows));
    EXPECT_FALSE(rows.known);
}

TEST(SnapshotGraphics, FrameBufferWritesAreNoticed) {
    pc::Machine m;
    m.bios_set_mode(0x13);
    Snapshot snap;
    ChangedRows rows;
    ASSERT_TRUE(snap.update(m, rows));
    EXPECT_FALSE(snap.update(m, rows));
    // The last byte of mode 13h's 320x200 frame buffer.
    m.memory()[0xA0000 + 64000 - 1] = 5;
    EXPECT_TRUE(snap.update(m, rows));
    EXPECT_FALSE(rows.known);
}

} // namespace
