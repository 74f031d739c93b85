// Half-block scaling: where the picture goes and what colour each half gets.
#include <gtest/gtest.h>

#include <vector>

#include "frontends/terminal/halfblock.hpp"

namespace frontends::term {
namespace {

TEST(HalfBlock, PlacementKeeps4x3AndFits) {
    const struct {
        int cols, rows;
        Placement want;
    } cases[] = {
        {80, 25, {6, 0, 67, 50}},      // rows limit: 50 half-cells high, 67 wide
        {160, 50, {13, 0, 133, 100}},
        {200, 40, {46, 0, 107, 80}},
        {60, 50, {0, 14, 60, 44}},      // columns limit: centred vertically
    };
    for (const auto& c : cases) {
        const Placement p = place_4x3(c.cols, c.rows);
        EXPECT_EQ(p.left_col, c.want.left_col) << c.cols << "x" << c.rows;
        EXPECT_EQ(p.top_row, c.want.top_row) << c.cols << "x" << c.rows;
        EXPECT_EQ(p.width_px, c.want.width_px) << c.cols << "x" << c.rows;
        EXPECT_EQ(p.height_px, c.want.height_px) << c.cols << "x" << c.rows;
        EXPECT_LE(p.left_col + p.width_px, c.cols);
        EXPECT_LE(p.top_row + p.height_px / 2, c.rows);
    }
}

TEST(HalfBlock, EachHalfAveragesTheAreaItCovers) {
    // Top half white, bottom half black.
    std::vector<std::uint32_t> px(320 * 400, 0);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 320; ++x) px[static_cast<std::size_t>(y * 320 + x)] = y < 200 ? 0xFFFFFF : 0x000000;
    HalfBlockScaler s;
    Screen out;
    s.scale(Picture{320, 400, px.data()}, 80, 25, out);
    const Placement p = place_4x3(80, 25);
    // A cell in the upper half shows white over white: a blank on white.
    const Cell& top = out.at(p.left_col + 10, 3);
    EXPECT_EQ(top.bg, 0xFFFFFFu);
    // The middle row of cells straddles the edge: white over black.
    const Cell& mid = out.at(p.left_col + 10, 12);
    EXPECT_EQ(mid.glyph, kUpperHalf);
    EXPECT_EQ(mid.fg, 0xFFFFFFu);
    EXPECT_EQ(mid.bg, 0x000000u);
    // Outside the picture: black.
    EXPECT_EQ(out.at(0, 0).bg, 0u);
    EXPECT_FALSE(out.cursor_visible);
}

TEST(HalfBlock, FineDetailIsAveragedNotSampled) {
    // One-pixel stripes of red and blue average to their mean at any reduction.
    std::vector<std::uint32_t> px(320 * 400);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 320; ++x) px[static_cast<std::size_t>(y * 320 + x)] = x % 2 ? 0xFE0000 : 0x0000FE;
    HalfBlockScaler s;
    Screen out;
    s.scale(Picture{320, 400, px.data()}, 80, 25, out);
    const Placement p = place_4x3(80, 25);
    for (int c = p.left_col; c < p.left_col + p.width_px; ++c) {
        const Cell& cell = out.at(c, 10);
        const auto r = (cell.bg >> 16) & 0xFF, b = cell.bg & 0xFF;
        EXPECT_NEAR(static_cast<int>(r), 127, 26) << "column " << c;
        EXPECT_NEAR(static_cast<int>(b), 127, 26) << "column " << c;
    }
}

TEST(HalfBlock, EnlargingRepeatsPixels) {
    const std::uint32_t px[4] = {0x111111, 0x222222, 0x333333, 0x444444};
    HalfBlockScaler s;
    Screen out;
    s.scale(Picture{2, 2, px}, 80, 25, out);
    const Placement p = place_4x3(80, 25);
    EXPECT_EQ(out.at(p.left_col, 0).fg, 0x111111u);
    EXPECT_EQ(out.at(p.left_col + p.width_px - 1, 24).bg, 0x444444u);
}

} // namespace
} // namespace frontends::term
