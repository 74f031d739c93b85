/*
 * Checks the apputils calls against a reset pc::Machine by reading its DAC, CRTC, BIOS cursor and
 * attribute state directly. The fixture clears col before each test. save_palette fills col with
 * GetCol, as the program does at start-up.
 */
#include <gtest/gtest.h>

#include "apputils/apputils.hpp"
#include "pc/machine.hpp"

namespace {

using namespace apputils;

struct AppUtilsTest : ::testing::Test {
    pc::Machine m;
    pc::Machine::Binding bind{m};
    void SetUp() override {
        m.reset();
        col = {};
    }
    void save_palette() {
        for (int i = 0; i < 64; ++i) GetCol(std::uint8_t(i), col[i].r, col[i].g, col[i].b);
    }
};

TEST_F(AppUtilsTest, GetColThenSetIntenFullRestoresTheDacExactly) {
    const auto before = m.dac().entries;
    save_palette();
    EXPECT_EQ(col[7].r, before[7].r);
    // b = 0 blacks out only the 64 saved entries; entries 64-255 keep their values.
    SetInten(0);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(m.dac().entries[i], pc::Rgb6{}) << "entry " << i;
    for (int i = 64; i < 256; ++i) EXPECT_EQ(m.dac().entries[i], before[i]) << "entry " << i;
    // x * 63 / 63 is exactly x, so full intensity restores every saved entry with no rounding
    // loss.
    SetInten(63);
    EXPECT_EQ(m.dac().entries, before);
}

TEST_F(AppUtilsTest, SetIntenTruncates) {
    struct Case {
        std::uint8_t saved, b, want;
    };
    // Each row is saved, b, want, where want = saved * b / 63 truncated: 62 * 62 = 3844 gives 61,
    // and 21 * 31 = 651 gives 10.
    const Case cases[] = {
        {42, 32, 21}, {42, 1, 0}, {63, 1, 1}, {62, 62, 61}, {1, 62, 0}, {1, 1, 0}, {1, 63, 1},
        {63, 63, 63}, {63, 0, 0}, {21, 31, 10}, {0, 63, 0},
    };
    for (const Case& c : cases) {
        col[5] = {c.saved, c.saved, c.saved};
        SetInten(c.b);
        const pc::Rgb6 got = m.dac().entries[5];
        EXPECT_EQ(got, (pc::Rgb6{c.want, c.want, c.want})) << "saved " << int(c.saved) << " at b=" << int(c.b);
    }
}

TEST_F(AppUtilsTest, SetColWritesOneEntryAndGetColReadsItBack) {
    SetCol(200, 1, 2, 3);
    EXPECT_EQ(m.dac().entries[200], (pc::Rgb6{1, 2, 3}));
    std::uint8_t r = 0, g = 0, b = 0;
    GetCol(200, r, g, b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 3);
}

TEST_F(AppUtilsTest, CursoffHidesAndCursonRestoresTheShape) {
    const std::uint16_t shape = m.bios_cursor_shape();
    const std::uint16_t got = cursoff();
    EXPECT_EQ(got, shape);
    EXPECT_TRUE(m.crtc().cursor_hidden());
    EXPECT_NE(cursoff(), shape) << "a second cursoff returns the hidden shape";
    // curson gets the shape from the first cursoff, not the hidden one the second call returned.
    curson(got);
    EXPECT_EQ(m.bios_cursor_shape(), shape);
    EXPECT_FALSE(m.crtc().cursor_hidden());
}

TEST_F(AppUtilsTest, BlinkSwitch) {
    SetBlinkEGAVGA(false);
    EXPECT_FALSE(m.attribute().blink_enabled);
    SetBlinkEGAVGA(true);
    EXPECT_TRUE(m.attribute().blink_enabled);
}

} // namespace
