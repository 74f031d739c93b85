/*
 * Draws the status line into an image of its own, converting the text to code page 437 and
 * painting each set bit of an 8x16 glyph as a square of scale by scale pixels.
 */
#include "frontends/sdl/status_bar.hpp"

#include <algorithm>

#include "frontends/status_text.hpp"

namespace frontends::sdl {
namespace {

constexpr int kGlyphW = 8;
constexpr int kGlyphH = 16;
constexpr int kMargin = 2;  // above and below the text, and before it, times the scale

} // namespace

std::string status_codes(std::string_view utf8) { return status_text_cp437(utf8); }

// Example: picture_h 1800 gives 1 + 1200 / 600 = 3; anything up to 1199 gives 1.
int status_bar_scale(int picture_h) { return 1 + std::max(picture_h - 600, 0) / 600; }

int status_bar_height(int scale) { return (kGlyphH + 2 * kMargin) * scale; }

pc::Image status_bar(std::string_view utf8, int width, int scale) {
    // A scale below 1 is raised to 1, and a negative width gives an empty bar.
    scale = std::max(scale, 1);
    pc::Image bar;
    bar.width = std::max(width, 0);
    bar.height = status_bar_height(scale);
    bar.pixels.assign(static_cast<std::size_t>(bar.width) * bar.height, kStatusBarColour);
    std::string codes = status_codes(utf8);
    const int left = kMargin * scale;
    // Example: width 640 at scale 1 gives (640 - 4) / 8 = 79 columns.
    const int cols = std::max(bar.width - 2 * left, 0) / (kGlyphW * scale);
    if (static_cast<int>(codes.size()) > cols) {
        codes.resize(static_cast<std::size_t>(cols));
        // The last three kept columns become dots; with fewer than three columns every kept column
        // is a dot.
        for (int i = std::max(cols - 3, 0); i < cols; ++i) codes[static_cast<std::size_t>(i)] = '.';
    }
    const int top = kMargin * scale;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::uint8_t* glyph = pc::font8x16(static_cast<std::uint8_t>(codes[i]));
        const int x0 = left + static_cast<int>(i) * kGlyphW * scale;
        for (int gy = 0; gy < kGlyphH; ++gy) {
            for (int gx = 0; gx < kGlyphW; ++gx) {
                // Bit 7 of a glyph row is its leftmost pixel.
                if ((glyph[gy] & (0x80 >> gx)) == 0) continue;
                for (int dy = 0; dy < scale; ++dy) {
                    std::uint32_t* row = &bar.pixels[static_cast<std::size_t>(top + gy * scale + dy) * bar.width];
                    std::fill_n(row + x0 + gx * scale, scale, kStatusTextColour);
                }
            }
        }
    }
    return bar;
}

} // namespace frontends::sdl
