#pragma once
// The showcase picture: a waterfall at night under a flowing aurora, with a camp fire, painted
// for colour cycling (see showcase.cpp for the ranges).
#include "tools/picturegen/canvas.hpp"

namespace picturegen {

void draw_showcase(Canvas& canvas, Palette& palette);

} // namespace picturegen
