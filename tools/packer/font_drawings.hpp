#pragma once
// Glyph drawings: the font source of an intro, a text file.
//
//   height 31            rows of every drawing (at least ScrollHeight)
//   cell 16              glyphs are laid out this many pixels apart, left to right in bands
//                        of `height` rows; a drawing is at most `cell` symbols wide
//   colour . 0           a symbol and the palette index it stands for
//   glyph A a            a drawing follows (`height` lines) for A, also shown for a;
//                        names: one character, `space`, or `code:N`
//   glyph ? at 1234      ... placed at this byte offset instead (then any width up to 320)
//
// The first glyph lands at offset 0, which every character without a glyph of its own shows.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace packer {

struct Font {
    std::vector<std::uint8_t> picture = std::vector<std::uint8_t>(64'000);  // FontPicture
    std::array<std::uint16_t, 256> offsets{};                               // GlyphOffsets
};

// scroll_height: the rows the engine reads per glyph. Throws SourceError.
Font parse_font_drawings(const std::string& source, long scroll_height, const std::string& file_name);

// Drawings of every glyph that some code names (the glyph rectangles of glyph_width x
// scroll_height at their offsets), placed with `at`.
std::string format_font_drawings(const Font& font, long glyph_width, long scroll_height);

} // namespace packer
