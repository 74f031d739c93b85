#pragma once
// The showcase picture: a mountain valley at night with an aurora, a waterfall, a river and a
// camp fire, painted for colour cycling. Each moving thing is painted in a range of its own
// whose colours repeat periodically, so that rotating the range makes it flow:
//   aurora     colours  73..104  (flows sideways)
//   waterfall  colours 105..120  (falls)
//   river      colours 121..136  (runs to the right)
//   fire       colours 137..152  (rises)
// Colours 1..40 are the chrome of the shipped scroller font, which the showcase shares.
#include "tools/picturegen/canvas.hpp"

namespace picturegen {

void draw_showcase(Canvas& canvas, Palette& palette);

} // namespace picturegen
