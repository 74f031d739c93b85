#pragma once
// The title picture of the shipped intro: a harbour at dusk with a lighthouse on the cliff
// and the group's chrome logo in the sky. The scroller font is drawn in the same chrome, so
// its ramps are shared through TitleRamps.
#include "tools/picturegen/canvas.hpp"

namespace picturegen {

struct TitleRamps {
    Ramp chrome_sky, chrome_ground, outline;  // logo and scroller font
    Ramp sky, sun, sea, hills, cliff, tower, stripe, glow, town, window, stars, cloud, foam;
};

TitleRamps title_palette(Palette& palette);
// The chrome and outline ramps alone, as palette entries 1..40 (a palette that starts with
// them can show the same font drawings).
void add_chrome_ramps(Palette& palette, TitleRamps& ramps);
void draw_title(Canvas& canvas, const TitleRamps& ramps);

// Chrome: level u from the top (0) to the bottom (1) of a letter, the horizon at 0.55;
// `light` adds a rim highlight (1) or a rim shadow (-1).
void chrome(Canvas& canvas, int x, int y, const TitleRamps& ramps, double u, double light);

} // namespace picturegen
