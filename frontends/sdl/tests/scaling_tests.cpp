#include <gtest/gtest.h>

#include "frontends/sdl/scaling.hpp"

namespace {

using namespace frontends::sdl;

TEST(Scaling, PlansForEachModeSourceAndWindow) {
    struct Case {
        ScaleMode mode;
        int source_w, source_h, window_w, window_h;
        int factor_x, factor_y;
        Rect picture;
        bool stretch;
    };
    const Case cases[] = {
        // 4:3 window: 320x400 enlarged 3x2 to 960x800, stretched to the 1067x800 picture
        {ScaleMode::Aspect, 320, 400, 1067, 800, 3, 2, {0, 0, 1067, 800}, true},
        {ScaleMode::Aspect, 720, 400, 1067, 800, 1, 2, {0, 0, 1067, 800}, true},
        // an exact fit needs no smooth stretch: 1600x1200 is 5x3 of 320x400
        {ScaleMode::Aspect, 320, 400, 1600, 1200, 5, 3, {0, 0, 1600, 1200}, false},
        // wide window: pillar boxes left and right
        {ScaleMode::Aspect, 320, 400, 1920, 1080, 4, 2, {240, 0, 1440, 1080}, true},
        // tall window: letter boxes above and below
        {ScaleMode::Aspect, 720, 400, 800, 1000, 1, 1, {0, 200, 800, 600}, true},
        // smaller than the source: no enlargement, smooth shrink
        {ScaleMode::Aspect, 720, 400, 400, 300, 1, 1, {0, 0, 400, 300}, true},
        {ScaleMode::Integer, 320, 400, 1067, 800, 3, 2, {53, 0, 960, 800}, false},
        {ScaleMode::Integer, 720, 400, 1920, 1080, 2, 2, {240, 140, 1440, 800}, false},
        {ScaleMode::Stretch, 320, 400, 1000, 500, 3, 1, {0, 0, 1000, 500}, true},
        {ScaleMode::Stretch, 720, 400, 1440, 800, 2, 2, {0, 0, 1440, 800}, false},
    };
    for (const Case& c : cases) {
        const ScalePlan p = plan_scale(c.mode, c.source_w, c.source_h, c.window_w, c.window_h);
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " " << c.source_w << "x" << c.source_h
                                        << " in " << c.window_w << "x" << c.window_h);
        EXPECT_EQ(p.factor_x, c.factor_x);
        EXPECT_EQ(p.factor_y, c.factor_y);
        EXPECT_EQ(p.picture, c.picture) << p.picture.x << "," << p.picture.y << " " << p.picture.w << "x"
                                        << p.picture.h;
        EXPECT_EQ(p.needs_stretch(), c.stretch);
    }
}

TEST(Scaling, DefaultWindowFitsTheScreenAt4by3) {
    struct Case {
        int usable_w, usable_h;
        Size expected;
    };
    const Case cases[] = {
        {1280, 1024, {1067, 800}},   // Xvfb's usual screen: two lines per scan line
        {1920, 1080, {1067, 800}},
        {2560, 1440, {1600, 1200}},
        {3840, 2160, {2133, 1600}},
        {1024, 768, {921, 691}},     // below 800 lines: 90% of the screen, 4:3
        {300, 200, {320, 240}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(default_window_size(c.usable_w, c.usable_h), c.expected) << c.usable_w << "x" << c.usable_h;
    }
}

TEST(Scaling, ModeNames) {
    ScaleMode m{};
    EXPECT_TRUE(parse_scale_mode("aspect", m));
    EXPECT_EQ(m, ScaleMode::Aspect);
    EXPECT_TRUE(parse_scale_mode("integer", m));
    EXPECT_EQ(m, ScaleMode::Integer);
    EXPECT_TRUE(parse_scale_mode("stretch", m));
    EXPECT_EQ(m, ScaleMode::Stretch);
    EXPECT_FALSE(parse_scale_mode("fit", m));
}

} // namespace
