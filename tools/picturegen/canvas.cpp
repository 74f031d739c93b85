/*
 * Builds palette ramps by interpolating between keys, and writes ramp levels into the canvas,
 * either dithered against a 4x4 Bayer threshold or rounded to the nearest entry. A Ramp from
 * Palette::add holds a first index and a count; shade, flat and blend map a level t onto that
 * span, and put stores the index, dropping writes outside the canvas. Value noise, octave sums and
 * small geometry helpers serve the drawing code.
 */
#include "tools/picturegen/canvas.hpp"

#include <algorithm>

namespace picturegen {

Ramp Palette::add(int count, std::initializer_list<Key> keys) {
    // The ramp starts at the current size, so ramps follow one another in call order after entry
    // 0.
    Ramp ramp{static_cast<int>(entries_.size()), count};
    const std::vector<Key> k(keys);
    for (int i = 0; i < count; ++i) {
        const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
        std::size_t j = 0;
        while (j + 2 < k.size() && t > k[j + 1].at) ++j;
        const Key& a = k[j];
        // With a single key, b is a, span is 0 and every entry takes that key's colour.
        const Key& b = k[std::min(j + 1, k.size() - 1)];
        const double span = b.at - a.at;
        const double u = span <= 0 ? 0.0 : clamp01((t - a.at) / span);
        entries_.push_back({a.colour.r + (b.colour.r - a.colour.r) * u, a.colour.g + (b.colour.g - a.colour.g) * u,
                            a.colour.b + (b.colour.b - a.colour.b) * u});
    }
    return ramp;
}

double bayer(int x, int y) {
    static constexpr int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Matrix values 0..15 plus a half, over 16, give thresholds 1/32..31/32 repeating every 4
    // pixels; & 3 also wraps negative coordinates.
    return (kMatrix[y & 3][x & 3] + 0.5) / 16.0;
}

void Canvas::shade(int x, int y, Ramp ramp, double t) {
    if (!inside(x, y)) return;
    const double level = clamp01(t) * (ramp.count - 1);
    int step = static_cast<int>(std::floor(level));
    // Example: 8 entries and t = 0.5 give level 3.5, so step 3 becomes 4 on the 8 of 16 cells
    // whose threshold is below 0.5, averaging 3.5.
    if (level - step > bayer(x, y)) ++step;
    put(x, y, ramp.first + std::clamp(step, 0, ramp.count - 1));
}

void Canvas::flat(int x, int y, Ramp ramp, double t) {
    // No dither: 8 entries at t = 0.5 round 3.5 up to entry 4.
    put(x, y, ramp.first + static_cast<int>(std::lround(clamp01(t) * (ramp.count - 1))));
}

void Canvas::blend(int x, int y, Ramp ramp, double t, double coverage) {
    // Uses the Bayer matrix shifted one column and two rows from the cell shade uses at this
    // pixel, so the coverage pattern differs from the level dither.
    if (coverage > bayer(x + 1, y + 2)) shade(x, y, ramp, t);
}

void Canvas::put(int x, int y, int index) {
    if (inside(x, y)) pixels[static_cast<std::size_t>(y * kWidth + x)] = static_cast<std::uint8_t>(index);
}

namespace {
double lattice(int x, int y, unsigned seed) {
    // Unsigned arithmetic wraps modulo 2^32; the low 16 bits of the mixed hash scale to 0..1.
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
} // namespace

double noise(double x, double y, unsigned seed) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    // The weights 3f^2 - 2f^3 have zero slope at lattice points, so cell borders show no creases.
    const double ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * ux) + ((c + (d - c) * ux) - (a + (b - a) * ux)) * uy;
}

double fbm(double x, double y, unsigned seed, int octaves) {
    double sum = 0, amplitude = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave takes its own seed (31 apart), 2.03 times the frequency and half the
        // amplitude; dividing by the summed amplitudes keeps the result in noise's range.
        sum += amplitude * noise(x, y, seed + static_cast<unsigned>(i) * 31u);
        norm += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / norm;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double smoothstep(double a, double b, double v) {
    const double t = clamp01((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}

double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // t is where p projects onto a-b, clamped to the segment; a zero-length segment measures to a.
    const double t = len2 <= 0 ? 0.0 : std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
    const double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

} // namespace picturegen
