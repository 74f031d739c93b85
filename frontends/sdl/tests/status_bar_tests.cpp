// The status bar drawn over the window's picture: the text in the PC's font, cut to the
// bar, and nothing but bar and text in it.
#include <gtest/gtest.h>

#include "frontends/sdl/status_bar.hpp"

namespace frontends::sdl {
namespace {

std::uint32_t pixel(const pc::Image& im, int x, int y) { return im.pixels[static_cast<std::size_t>(y * im.width + x)]; }

// The first lit pixel of a glyph: its column and row in the 8x16 cell.
std::pair<int, int> first_lit(std::uint8_t code) {
    const std::uint8_t* g = pc::font8x16(code);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            if (g[y] & (0x80 >> x)) return {x, y};
    return {-1, -1};
}

TEST(StatusBar, TextBecomesCodePage437AndNothingElsePassesThrough) {
    const struct {
        const char* utf8;
        std::string codes;
    } cases[] = {
        {"settings.txt line 4", "settings.txt line 4"},
        {"caf\xC3\xA9 \xE2\x96\x91", "caf\x82 \xB0"},      // e acute, light shade
        {"a\tb", "a b"},
        {"\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x94 it\xE2\x80\x99s\xE2\x80\xA6", "\"q\" - it's..."},
        {"bell\x07 esc\x1B[2J del\x7F", "bell? esc?[2J del?"},  // control characters
        {"\xE6\x97\xA5", "?"},                              // not in the code page
        {"bad \xFF byte", "bad ? byte"},
        {"cut \xC3", "cut ?"},                              // UTF-8 cut short
    };
    for (const auto& c : cases) EXPECT_EQ(status_codes(c.utf8), c.codes) << c.utf8;
}

TEST(StatusBar, GlyphsInWhiteOnTheBarAtEveryScale) {
    const auto [gx, gy] = first_lit('H');
    ASSERT_GE(gx, 0);
    for (int scale : {1, 2, 3}) {
        const pc::Image bar = status_bar("H", 200, scale);
        ASSERT_EQ(bar.width, 200);
        ASSERT_EQ(bar.height, status_bar_height(scale));
        ASSERT_GE(bar.height, 16 * scale);
        EXPECT_EQ(pixel(bar, 0, 0), kStatusBarColour);
        EXPECT_EQ(pixel(bar, 199, bar.height - 1), kStatusBarColour);
        // The glyph's first lit pixel, enlarged to scale x scale, with the bar around it.
        const int x = 2 * scale + gx * scale, y = 2 * scale + gy * scale;
        for (int d = 0; d < scale; ++d) {
            EXPECT_EQ(pixel(bar, x + d, y + d), kStatusTextColour) << "scale " << scale;
        }
        EXPECT_EQ(pixel(bar, x - 1, y), kStatusBarColour) << "scale " << scale;
        EXPECT_EQ(pixel(bar, 100, y), kStatusBarColour) << "past the text";
    }
}

TEST(StatusBar, ALongLineIsCutToTheWidthWithDots) {
    // 10 columns of 8 pixels fit between the margins of a bar 84 pixels wide.
    const pc::Image cut = status_bar("settings.txt line 4: dither must be between 0 and 1", 84, 1);
    const pc::Image expected = status_bar("setting...", 84, 1);
    EXPECT_EQ(cut.pixels, expected.pixels);
    // Ten characters fit whole.
    EXPECT_NE(status_bar("0123456789", 84, 1).pixels, status_bar("0123456...", 84, 1).pixels);
    // A bar narrower than a glyph shows the bar alone.
    const pc::Image narrow = status_bar("x", 6, 1);
    for (const std::uint32_t p : narrow.pixels) EXPECT_EQ(p, kStatusBarColour);
}

TEST(StatusBar, GlyphsGrowOnlyOnLargePictures) {
    EXPECT_EQ(status_bar_scale(240), 1);
    EXPECT_EQ(status_bar_scale(800), 1);
    EXPECT_EQ(status_bar_scale(1199), 1);
    EXPECT_EQ(status_bar_scale(1200), 2);
    EXPECT_EQ(status_bar_scale(2160), 3);
}

} // namespace
} // namespace frontends::sdl
