#pragma once
// The scroller font of the shipped intro: bold letters designed on a 7 x 14 grid, doubled
// with the Scale2x rule (which rounds the steps of diagonals), shaded in the logo's chrome
// and written as the packer's font drawings (one 17 x 31 drawing per glyph).
#include <string>

#include "tools/picturegen/title.hpp"

namespace picturegen {

void write_font_drawings(const std::string& path, const TitleRamps& ramps);

} // namespace picturegen
