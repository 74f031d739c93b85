/*
 * Draws the logo from a signed distance field: letters gives the distance to the strokes, and
 * draw_logo sorts each pixel of a fixed box by it into shadow, outline or chrome body, lighting
 * the body by the field's gradient. The two glints come last, so they lie over the letters.
 */
#include "tools/picturegen/logo.hpp"

#include <algorithm>
#include <cmath>

namespace picturegen {
namespace {

constexpr double kTop = 40, kBase = 98, kStroke = 7.5, kSlant = 0.2;

// Signed distance to the letters (negative inside), in upright letter space.
double letters(double x, double y) {
    // Rows above the base line move right: at the top line, y = 40, the shift is 58 * 0.2 = 11.6
    // pixels.
    const double xs = x + (y - kBase) * kSlant;  // lean the letters forwards
    // Endpoints are inset by the stroke, so the round caps end on the top and base lines.
    const double t = kTop + kStroke, b = kBase - kStroke;
    double d = 1e9;
    // V
    d = std::min(d, segment_distance(xs, y, 96, t, 118, b) - kStroke);
    d = std::min(d, segment_distance(xs, y, 140, t, 118, b) - kStroke);
    // o: an elliptical ring on the base line
    const double ox = 166, oy = kBase - 19.5;
    const double ring = std::hypot((xs - ox) / 1.12, y - oy) - 14.0;
    // The ring is the band within 0.78 strokes of an ellipse of radius 14, stretched 1.12 times
    // across.
    d = std::min(d, std::abs(ring) - kStroke * 0.78);
    // k
    d = std::min(d, segment_distance(xs, y, 199, t, 199, b) - kStroke);
    d = std::min(d, segment_distance(xs, y, 203, kBase - 24, 223, kBase - 40) - kStroke * 0.9);
    d = std::min(d, segment_distance(xs, y, 207, kBase - 22, 225, b) - kStroke * 0.9);
    return d;
}

void glint(Canvas& c, const TitleRamps& r, int cx, int cy, int arm) {
    for (int i = -arm; i <= arm; ++i) {
        // Brightness falls from 1 at the centre to 1/(arm + 1) at the tips; diagonals need |i| <
        // arm / 3 in integer division, so arm 4 gives only the centre.
        const double t = 1 - std::abs(i) / static_cast<double>(arm + 1);
        c.shade(cx + i, cy, r.stars, t);
        c.shade(cx, cy + i, r.stars, t);
        if (std::abs(i) < arm / 3) {
            c.shade(cx + i, cy + i, r.stars, t * 0.7);
            c.shade(cx + i, cy - i, r.stars, t * 0.7);
        }
    }
}

} // namespace

void draw_logo(Canvas& c, const TitleRamps& r) {
    constexpr int kShadowX = 4, kShadowY = 4;
    for (int y = static_cast<int>(kTop) - 4; y < kBase + 10; ++y)
        for (int x = 70; x < 250; ++x) {
            const double d = letters(x, y);
            if (d >= 2.0) {
                // Shadow: outside the outline band, but the letters shifted 4 right and 4 down
                // cover the pixel.
                if (letters(x - kShadowX, y - kShadowY) < 2.0) c.shade(x, y, r.outline, 0.0);
                continue;
            }
            if (d >= 0.0) {
                c.shade(x, y, r.outline, 0.35);
                continue;
            }
            // Central differences of the distance point along the outward normal.
            const double gx = letters(x + 1, y) - letters(x - 1, y);
            const double gy = letters(x, y + 1) - letters(x, y - 1);
            const double norm = std::max(1e-6, std::hypot(gx, gy));
            // Light from the upper left: rims that face it shine, the others fall dark.
            const double facing = (-gx * 0.6 - gy * 0.8) / norm;
            const double rim = 1 - smoothstep(0.0, 2.6, -d);
            chrome(c, x, y, r, (y - kTop) / (kBase - kTop), facing * rim);
        }
    glint(c, r, 104, 47, 6);
    glint(c, r, 217, 58, 4);
}

} // namespace picturegen
