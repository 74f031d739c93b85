#pragma once
// Drawing on a 320x200 indexed picture through colour ramps: the palette is cut into ramps of
// neighbouring entries that run smoothly from one colour to another, and a pixel names a ramp
// and a level 0..1 along it. Ordered (Bayer) dithering picks between the two nearest entries,
// so a slow gradient needs no more entries than its steps of 6-bit colour.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace picturegen {

struct Rgb6 {
    double r = 0, g = 0, b = 0;  // VGA DAC intensities 0..63
};

struct Key {
    double at;  // 0..1 along the ramp
    Rgb6 colour;
};

struct Ramp {
    int first = 0;  // palette index of level 0
    int count = 1;  // entries
};

class Palette {
public:
    // Adds a ramp of count entries interpolated through the keys (sorted by `at`).
    Ramp add(int count, std::initializer_list<Key> keys);
    const std::vector<Rgb6>& entries() const { return entries_; }

private:
    std::vector<Rgb6> entries_ = {Rgb6{}};  // entry 0 is black
};

class Canvas {
public:
    static constexpr int kWidth = 320, kHeight = 200;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight);

    // Level t (0..1) of the ramp at (x, y), dithered by position.
    void shade(int x, int y, Ramp ramp, double t);
    // Level t of the ramp at (x, y) rounded to the nearest entry, without dithering: clean bands.
    void flat(int x, int y, Ramp ramp, double t);
    // Picks the ramp only where a dither threshold lies below coverage (0..1): a dithered blend.
    void blend(int x, int y, Ramp ramp, double t, double coverage);
    void put(int x, int y, int index);
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kWidth + x)]; }
    static bool inside(int x, int y) { return x >= 0 && y >= 0 && x < kWidth && y < kHeight; }
};

// Bayer 4x4 threshold in [0, 1).
double bayer(int x, int y);
// Smooth value noise in about [0, 1], and a sum of octaves of it.
double noise(double x, double y, unsigned seed);
double fbm(double x, double y, unsigned seed, int octaves);
double clamp01(double v);
double smoothstep(double a, double b, double v);
// Distance from p to the segment a-b.
double segment_distance(double px, double py, double ax, double ay, double bx, double by);

} // namespace picturegen
