#include <gtest/gtest.h>

#include "frontends/sdl/scaler.hpp"

namespace {

using namespace frontends::sdl;

TEST(SharpScaler, WholeFactorsRepeatPixelsExactly) {
    const std::vector<std::uint32_t> src = {0x000001, 0x000002, 0x000003, 0x000004, 0x000005, 0x000006};  // 3x2
    const ScalePlan plan = plan_scale(ScaleMode::Integer, 3, 2, 8, 6);  // factors 2x3, picture at (1,0)
    SharpScaler s;
    std::vector<std::uint32_t> out;
    s.scale(src, nullptr, 3, 2, plan, out, 8, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint32_t expected = x == 0 || x == 7 ? 0u : src[(y / 3) * 3 + (x - 1) / 2];
            EXPECT_EQ(out[y * 8 + x], expected) << x << "," << y;
        }
    }
}

TEST(SharpScaler, StretchBlendsOnlyAtPixelEdges) {
    // 2x1, black and white, enlarged 3x to 6 and stretched to 8: the edge between the
    // two source pixels gets one blended column, the rest stays pure.
    const std::vector<std::uint32_t> src = {0x000000, 0xFFFFFF};
    ScalePlan plan = plan_scale(ScaleMode::Stretch, 2, 1, 8, 1);
    ASSERT_EQ(plan.factor_x, 4);
    plan = plan_scale(ScaleMode::Stretch, 2, 1, 7, 1);
    ASSERT_EQ(plan.factor_x, 3);
    SharpScaler s;
    std::vector<std::uint32_t> out;
    s.scale(src, nullptr, 2, 1, plan, out, 7, 1);
    int blended = 0;
    for (int x = 0; x < 7; ++x) {
        const std::uint32_t p = out[x];
        EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
        if (p != 0 && p != 0xFFFFFF) ++blended;
    }
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[6], 0xFFFFFFu);
    EXPECT_EQ(blended, 1);
}

TEST(SharpScaler, OnlyChangedRowsAreRedone) {
    std::vector<std::uint32_t> src(4 * 4, 0x102030);
    const ScalePlan plan = plan_scale(ScaleMode::Stretch, 4, 4, 8, 8);  // 2x2, no blending
    ASSERT_FALSE(plan.needs_stretch());
    SharpScaler s;
    std::vector<std::uint32_t> out;
    std::vector<bool> changed(4, false);
    // The first picture is drawn whole, whatever the rows say.
    auto bands = s.scale(src, &changed, 4, 4, plan, out, 8, 8);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].first, 0);
    EXPECT_EQ(bands[0].last, 8);
    EXPECT_TRUE(s.scale(src, &changed, 4, 4, plan, out, 8, 8).empty());
    src[2 * 4 + 1] = 0xFFFFFF;  // row 2 -> output rows 4 and 5
    changed[2] = true;
    bands = s.scale(src, &changed, 4, 4, plan, out, 8, 8);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].first, 4);
    EXPECT_EQ(bands[0].last, 6);
    EXPECT_EQ(out[4 * 8 + 2], 0xFFFFFFu);
    EXPECT_EQ(out[5 * 8 + 3], 0xFFFFFFu);
    changed[2] = false;
    s.invalidate();
    bands = s.scale(src, &changed, 4, 4, plan, out, 8, 8);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].last - bands[0].first, 8);
    // Without row marks everything is redone.
    bands = s.scale(src, nullptr, 4, 4, plan, out, 8, 8);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].last - bands[0].first, 8);
}

} // namespace
