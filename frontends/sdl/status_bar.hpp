#pragma once
// The status line over the picture: a dark bar along the bottom with one line of text in
// the PC's own 8x16 font. It is drawn at the window's resolution, over the scaled picture,
// so the text stays sharp and legible whatever the window's size; the picture itself, and
// with it every dump, screenshot and recording of the run, never contains it.
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/render.hpp"

namespace frontends::sdl {

inline constexpr std::uint32_t kStatusBarColour = 0x800000;   // dark red
inline constexpr std::uint32_t kStatusTextColour = 0xFFFFFF;  // white

// UTF-8 text as code page 437 codes for the font: characters that the code page lacks,
// control characters and broken UTF-8 become '?', a tab a space.
std::string status_codes(std::string_view utf8);

// How many times the glyphs are enlarged in a picture shown picture_h pixels high: once up
// to 1199 pixels, then one more for every 600 (high-density displays).
int status_bar_scale(int picture_h);

// Height of the bar in window pixels at that scale: the 16 rows of a glyph and a margin.
int status_bar_height(int scale);

// The bar for a line of text, width pixels wide: the text white on dark red, cut with
// "..." where it is longer than the bar.
pc::Image status_bar(std::string_view utf8, int width, int scale);

} // namespace frontends::sdl
