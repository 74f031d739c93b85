#pragma once
// The group's name "Vok" in chrome letters with an outline, a drop shadow and a glint.
#include "tools/picturegen/title.hpp"

namespace picturegen {

void draw_logo(Canvas& canvas, const TitleRamps& ramps);

} // namespace picturegen
