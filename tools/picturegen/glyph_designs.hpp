#pragma once
// Glyph designs of the scroller font: 7 columns x 14 rows, '#' is ink.
#include <array>
#include <string_view>

namespace picturegen {

struct GlyphDesign {
    std::string_view name;  // the packer's glyph name: one character, or "space"
    std::string_view also;  // further characters that show this glyph
    std::array<std::string_view, 14> rows;
};

extern const std::array<GlyphDesign, 48> kGlyphDesigns;

} // namespace picturegen
