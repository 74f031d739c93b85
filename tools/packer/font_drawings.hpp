#pragma once
// Glyph drawings: the font source of an intro, a text file.
//
//   height 31            rows of every drawing (at least ScrollHeight)
//   cell 16              glyphs are laid out this many pixels apart, left to right in bands
//                        of `height` rows; a drawing is at most `cell` symbols wide
//   colour . 0           a symbol and the palette index it stands for
//   glyph A a            a drawing follows (`height` lines) for A, also shown for a;
//                        names: one character, `space`, or `code:N`
//   glyph ? at 1234      ... placed at this byte offset instead (then any width; a row
//                        wider than 320 goes on in the next picture row)
//
// The first glyph lands at offset 0, which every character without a glyph of its own shows.
//
// A font that drawings cannot give (more than 94 colours, pixels outside the glyphs, glyph
// offsets past the picture) is written as the whole picture instead:
//
//   pixels               then 200 lines of 320 pixels, two hex digits each
//   glyph B b at 1234    after `pixels`, a glyph line only places names (0..65535); no
//                        drawing follows, and unnamed characters show offset 0
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace packer {

// The largest font source read: drawings of every glyph come to a few hundred KB at most.
inline constexpr std::size_t kMaxFontSourceBytes = 1u << 20;

struct Font {
    std::vector<std::uint8_t> picture = std::vector<std::uint8_t>(64'000);  // FontPicture
    std::array<std::uint16_t, 256> offsets{};                               // GlyphOffsets

    bool operator==(const Font&) const = default;
};

// Where a drawing landed in the font picture: its first character, its offset and its size.
struct GlyphDrawing {
    int code = 0;
    long offset = 0, width = 0, height = 0;
};

// scroll_height: the rows the engine reads per glyph. Throws SourceError. With `drawings`,
// also gives where each drawing landed, in the order of the source.
Font parse_font_drawings(const std::string& source, long scroll_height, const std::string& file_name,
                         std::vector<GlyphDrawing>* drawings = nullptr);

// The scroller shows glyph_width x scroll_height pixels of a glyph from its offset. When that
// reaches into the drawing of another glyph (glyph_width wider than the cell the drawings are
// laid out in), a warning without the file name: the first glyph that does, the columns and
// the neighbour, and how many more glyphs do; empty when none does.
std::string neighbour_columns_warning(const std::vector<GlyphDrawing>& drawings, long glyph_width, long scroll_height);

// Drawings of every glyph that some code names (the glyph rectangles of glyph_width x
// scroll_height at their offsets), placed with `at`. Throws SourceError when the font has
// more colours than drawings can name.
std::string format_font_drawings(const Font& font, long glyph_width, long scroll_height);

// The whole picture (`pixels`) and the offsets of every code that is not at 0.
std::string format_font_pixels(const Font& font, long scroll_height);

// A source that parse_font_drawings turns back into exactly this font: the glyph drawings
// where they give it back and stay small, else the whole picture.
std::string format_font(const Font& font, long glyph_width, long scroll_height);

} // namespace packer
