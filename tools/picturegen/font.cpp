/*
 * Turns each glyph design into a 31-row drawing and writes the packer's font text: a header, one
 * colour line per symbol, then each glyph's rows of symbols. A design is doubled by scale2x, lit
 * by draw_glyph on a fresh canvas through chrome, and read back from the canvas's top-left 16 x 31
 * corner. Symbols come from the ramps' palette indices, so a pixel of any other colour than those
 * ramps or colour 0 stops the writing with a logic error.
 */
#include "tools/picturegen/font.hpp"

#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

#include "tools/picturegen/glyph_designs.hpp"

namespace picturegen {
namespace {

// A 7 x 14 design doubles to 14 x 28 ink pixels.
constexpr int kDesignWidth = 7, kDesignHeight = 14;
constexpr int kInkWidth = 2 * kDesignWidth, kInkHeight = 2 * kDesignHeight;
// A drawing is 16 columns wide, ink in columns 1..14 and the drop shadow reaching column 15:
// the scroller reads 17 columns, and the 17th is the blank first column of the neighbour.
constexpr int kCellWidth = 16, kCellHeight = 31, kInkLeft = 1;
// The shadow falls one column right and two rows down, so ink rows 0..27 and shadow down to row 29
// fit in the 31-row cell.
constexpr int kShadowX = 1, kShadowY = 2;

using Bitmap = std::vector<std::vector<bool>>;

// Scale2x: each pixel becomes four; a corner takes the colour of its two neighbours where
// they agree and the opposite ones differ, which turns staircases into smoother diagonals.
Bitmap scale2x(const GlyphDesign& design) {
    auto at = [&](int x, int y) {
        // Outside the design reads as blank, so edge pixels see empty neighbours.
        if (x < 0 || y < 0 || x >= kDesignWidth || y >= kDesignHeight) return false;
        return design.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
    };
    Bitmap out(kInkHeight, std::vector<bool>(kInkWidth));
    for (int y = 0; y < kDesignHeight; ++y)
        for (int x = 0; x < kDesignWidth; ++x) {
            const bool p = at(x, y), a = at(x, y - 1), b = at(x + 1, y), c = at(x - 1, y), d = at(x, y + 1);
            const auto ux = static_cast<std::size_t>(2 * x), uy = static_cast<std::size_t>(2 * y);
            // Example: a blank pixel with ink above and to its left, blank to its right and below,
            // fills its top-left quarter, cutting the step of the diagonal.
            out[uy][ux] = (c == a && c != d && a != b) ? a : p;
            out[uy][ux + 1] = (a == b && a != c && b != d) ? b : p;
            out[uy + 1][ux] = (d == c && d != b && c != a) ? c : p;
            out[uy + 1][ux + 1] = (b == d && b != a && d != c) ? d : p;
        }
    return out;
}

void draw_glyph(Canvas& c, const Bitmap& ink, const TitleRamps& r) {
    auto inked = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < kInkWidth && y < kInkHeight &&
               ink[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    };
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kInkWidth + kShadowX; ++x) {
            if (inked(x, y)) {
                double light = 0;
                // Edges facing up or left brighten by 0.9, edges facing down or right darken by
                // 0.6; a pixel on both gets 0.3.
                if (!inked(x, y - 1) || !inked(x - 1, y)) light += 0.9;
                if (!inked(x, y + 1) || !inked(x + 1, y)) light -= 0.6;
                // The chrome level runs from 0 at the top row to 1 at row 27; the shift by
                // kInkLeft keeps column 0 blank.
                chrome(c, x + kInkLeft, y, r, y / static_cast<double>(kInkHeight - 1), light);
            } else if (inked(x - kShadowX, y - kShadowY) || inked(x - kShadowX, y - 1) || inked(x, y - kShadowY)) {
                c.shade(x + kInkLeft, y, r.outline, 0.7);
            }
        }
}

} // namespace

void write_font_drawings(const std::string& path, const TitleRamps& ramps) {
    // One symbol per palette index of the chrome and the outline, '.' for colour 0.
    std::map<int, char> symbols{{0, '.'}};
    // at() throws std::out_of_range if a ramp has more entries than its string has symbols (20, 16
    // and 4).
    const std::string sky = "abcdefghijklmnopqrst", ground = "ABCDEFGHIJKLMNOP", outline = "0123";
    for (int i = 0; i < ramps.chrome_sky.count; ++i) symbols[ramps.chrome_sky.first + i] = sky.at(static_cast<std::size_t>(i));
    for (int i = 0; i < ramps.chrome_ground.count; ++i)
        symbols[ramps.chrome_ground.first + i] = ground.at(static_cast<std::size_t>(i));
    for (int i = 0; i < ramps.outline.count; ++i) symbols[ramps.outline.first + i] = outline.at(static_cast<std::size_t>(i));

    // Binary mode writes '\n' unchanged on every platform.
    std::ofstream out(path, std::ios::binary);
    if (!out) throw std::runtime_error(path + ": cannot create");
    out << "# Scroller font of the shipped intro: glyph drawings for the packer.\n"
           "# Drawn by tools/picturegen (picturegen title ...); edit the designs there or the drawings here.\n"
           "# Each glyph is 31 rows of up to 16 symbols; 'colour' gives each symbol its palette index.\n"
           "height 31\n"
           "cell 16\n";
    for (const auto& [index, symbol] : symbols) out << "colour " << symbol << ' ' << index << '\n';
    for (const GlyphDesign& design : kGlyphDesigns) {
        // A fresh canvas per glyph, so no pixels carry over; pixels left unwritten stay 0 and
        // print as '.'.
        Canvas canvas;
        draw_glyph(canvas, scale2x(design), ramps);
        out << "\nglyph " << design.name;
        if (!design.also.empty()) out << ' ' << design.also;
        out << '\n';
        for (int y = 0; y < kCellHeight; ++y) {
            // Only 16 columns are read: ink and shadow lie in columns 1..15.
            for (int x = 0; x < kCellWidth; ++x) {
                const auto it = symbols.find(canvas.at(x, y));
                // Reached for any palette index not in the map, such as one written by chrome
                // outside the listed ramps.
                if (it == symbols.end()) throw std::logic_error("glyph colour outside the chrome ramps");
                out << it->second;
            }
            out << '\n';
        }
    }
}

} // namespace picturegen
