#include "tools/picturegen/showcase.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/picturegen/title.hpp"

namespace picturegen {
namespace {

struct ShowcaseRamps {
    Ramp sky, aurora, waterfall, river, fire, mountains, cliff, trees, glow, stars, snow, shore, mist;
};

// A ramp whose colours run around a cycle: level k and level k + count are the same colour,
// so a rotation never shows a seam. `bands` bright bands per cycle.
Ramp add_cycle(Palette& p, int count, Rgb6 dark, Rgb6 bright, int bands, double sharpness) {
    Ramp r{static_cast<int>(p.entries().size()), count};
    for (int k = 0; k < count; ++k) {
        const double wave = 0.5 + 0.5 * std::cos(2 * M_PI * bands * k / count);
        const double t = std::pow(wave, sharpness);
        p.add(1, {{0, {dark.r + (bright.r - dark.r) * t, dark.g + (bright.g - dark.g) * t, dark.b + (bright.b - dark.b) * t}}});
    }
    return r;
}

ShowcaseRamps showcase_palette(Palette& p) {
    TitleRamps chrome;
    add_chrome_ramps(p, chrome);
    ShowcaseRamps r;
    r.sky = p.add(32, {{0, {0, 0, 4}}, {0.6, {2, 4, 14}}, {1, {6, 12, 22}}});
    r.aurora = add_cycle(p, 32, {2, 10, 14}, {24, 63, 40}, 2, 1.6);
    r.waterfall = add_cycle(p, 16, {8, 18, 36}, {50, 60, 63}, 2, 2.5);
    r.river = add_cycle(p, 16, {2, 8, 20}, {22, 40, 54}, 2, 3.0);
    r.fire = add_cycle(p, 16, {30, 4, 0}, {63, 56, 18}, 1, 1.2);
    r.mountains = p.add(16, {{0, {2, 3, 10}}, {0.6, {8, 12, 22}}, {1, {16, 24, 32}}});
    r.cliff = p.add(16, {{0, {1, 1, 4}}, {0.5, {6, 7, 12}}, {1, {20, 18, 20}}});
    r.trees = p.add(8, {{0, {0, 2, 2}}, {1, {4, 12, 10}}});
    r.glow = p.add(8, {{0, {12, 4, 4}}, {1, {50, 26, 10}}});
    r.stars = p.add(8, {{0, {10, 12, 22}}, {1, {58, 60, 63}}});
    r.snow = p.add(8, {{0, {14, 22, 32}}, {1, {44, 58, 60}}});
    r.shore = p.add(8, {{0, {2, 3, 4}}, {1, {14, 12, 10}}});
    r.mist = p.add(8, {{0, {10, 18, 30}}, {1, {40, 50, 60}}});
    if (r.aurora.first != 73 || r.waterfall.first != 105 || r.river.first != 121 || r.fire.first != 137)
        throw std::logic_error("showcase ranges moved: update showcase.hpp and vgaintro/showcase/scroll.txt");
    return r;
}

// Index in a cycling ramp for phase (in steps along the cycle).
void cycle(Canvas& c, int x, int y, Ramp r, double phase) {
    const int k = static_cast<int>(std::floor(phase)) % r.count;
    c.put(x, y, r.first + (k + r.count) % r.count);
}

double ridge(double x, double base, double height, unsigned seed) {
    const double peaks = 1 - std::abs(std::clamp((fbm(x / 45.0, 0.5, seed, 4) - 0.5) * 3.5, -1.0, 1.0));  // sharp crests
    return base - height * (0.3 * fbm(x / 25.0, 1.5, seed + 1, 3) + 1.4 * peaks - 0.5);
}

constexpr int kFallLeft = 150, kFallRight = 176, kFallTop = 92, kPool = 160;

} // namespace

void draw_showcase(Canvas& c, Palette& p) {
    const ShowcaseRamps r = showcase_palette(p);
    for (int y = 0; y < Canvas::kHeight; ++y)
        for (int x = 0; x < Canvas::kWidth; ++x) c.shade(x, y, r.sky, static_cast<double>(y) / 130.0);
    for (int i = 0; i < 220; ++i) {
        const int x = static_cast<int>(noise(i * 5.13, 2.3, 91) * 10000) % Canvas::kWidth;
        const int y = static_cast<int>(noise(i * 2.71, 7.7, 93) * 10000) % 120;
        c.shade(x, y, r.stars, noise(i * 1.3, 3.3, 97));
    }
    // Aurora: curtains that wave across the sky; the colour index runs along the curtain, so
    // the rotation moves bright bands sideways.
    for (int y = 30; y < 118; ++y)
        for (int x = 0; x < Canvas::kWidth; ++x) {
            const double centre = 70 + 14 * std::sin(x / 38.0) + 7 * std::sin(x / 13.0 + 1.3);
            const double below = y - centre;
            // Bright lower hem, rays fading upwards.
            double density = below > 0 ? std::exp(-below / 3.0) : std::exp(below / (18 + 8 * std::sin(x / 21.0)));
            density *= 0.35 + 0.65 * fbm(x / 3.0, 0.5, 101, 2);
            density *= 0.5 + 0.5 * smoothstep(0.2, 0.6, fbm(x / 45.0, 2.0, 105, 2));
            if (density > bayer(x, y) * 0.7 + 0.1) cycle(c, x, y, r.aurora, x / 2.0 + 3 * std::sin(x / 9.0) + y / 8.0);
        }
    // Mountains: a far range with snow and a nearer, darker one.
    for (int x = 0; x < Canvas::kWidth; ++x) {
        const double far = ridge(x, 132, 40, 111);
        for (int y = static_cast<int>(far); y < Canvas::kHeight; ++y) {
            // Faces that turn to the right catch the aurora's light; the others stay in shade.
            const double slope = std::clamp((ridge(x - 2, 132, 40, 111) - ridge(x + 2, 132, 40, 111)) / 4.0, -1.0, 1.0);
            const double lit = slope < 0 ? 0.35 : 0.0;
            if (y < far + 3 + 9 * noise(x / 7.0, 0, 113) * (1 - (far - 70) / 80.0)) c.shade(x, y, r.snow, 0.35 + lit * 1.5);
            else c.shade(x, y, r.mountains, 0.3 + lit - (y - far) / 110.0);
        }
        // The near ridge rises to a cliff over the pool, where the water falls.
        const double shoulder = smoothstep(70, 20, std::abs(x - 163.0));
        const double near = ridge(x + 400, 162, 24, 117) * (1 - shoulder) + (kFallTop - 2 + 4 * noise(x / 4.0, 0, 125)) * shoulder;
        for (int y = static_cast<int>(near); y < Canvas::kHeight; ++y)
            c.shade(x, y, r.cliff, 0.1 + 0.35 * fbm(x / 8.0, y / 6.0, 119, 3) + (y < near + 2 ? 0.35 : 0));
    }
    // Waterfall from the notch in the near ridge into the pool.
    for (int y = kFallTop; y < kPool + 4; ++y)
        for (int x = kFallLeft; x < kFallRight; ++x) {
            const double edge = std::min(x - kFallLeft, kFallRight - 1 - x);
            if (edge < 2 && noise(x * 0.5, y * 0.3, 121) > 0.5) continue;
            cycle(c, x, y, r.waterfall, -y * 0.7 + 5 * noise(x * 0.45, 0.5, 123) * 3);
        }
    // River across the valley floor, running to the right.
    for (int y = kPool; y < Canvas::kHeight; ++y)
        for (int x = 0; x < Canvas::kWidth; ++x) {
            const double bank = kPool + 6 * std::sin(x / 30.0) * (1 - std::abs(x - 163) / 200.0);
            if (y < bank) continue;
            cycle(c, x, y, r.river, -x / 3.0 + 3 * std::sin(y * 0.9 + x / 17.0) + (y - kPool) * 0.4);
        }
    // Mist where the water falls into the pool.
    for (int y = kPool - 10; y < kPool + 12; ++y)
        for (int x = kFallLeft - 20; x < kFallRight + 20; ++x) {
            const double d = std::hypot((x - (kFallLeft + kFallRight) / 2.0) / 30.0, (y - kPool) / 9.0);
            c.blend(x, y, r.mist, 0.7 - d * 0.5, (1 - d) * 0.8);
        }
    // Shore with the camp and the fire on the left.
    for (int y = 168; y < Canvas::kHeight; ++y)
        for (int x = 0; x < 110 - (y - 168); ++x) c.shade(x, y, r.shore, 0.2 + 0.3 * fbm(x / 6.0, y / 3.0, 131, 3));
    const int fx = 56, fy = 178;
    for (int y = fy - 40; y < fy + 10; ++y)
        for (int x = fx - 45; x < fx + 45; ++x) {
            const double d = std::hypot((x - fx) / 45.0, (y - fy) / 30.0);
            if (d < 1 && c.at(x, y) >= r.shore.first && c.at(x, y) < r.shore.first + r.shore.count)
                c.blend(x, y, r.glow, 1 - d, (1 - d) * 1.4);
        }
    for (int y = fy - 30; y < fy; ++y)
        for (int x = fx - 10; x < fx + 10; ++x) {
            const double h = (fy - y) / 30.0;
            const double width = 9 * (1 - h) * (0.6 + 0.6 * noise(x * 0.3, y * 0.15, 137));
            if (std::abs(x - fx) > width) continue;
            cycle(c, x, y, r.fire, y * 0.8 + 6 * noise(x * 0.4, 0.3, 139));
        }
    for (int x = fx - 12; x < fx + 12; ++x) {
        c.shade(x, fy, r.shore, 0.9);
        c.shade(x, fy + 1, r.shore, 0.5);
    }
    // Pines on both banks.
    const int pines[][2] = {{10, 170}, {26, 174}, {96, 165}, {232, 168}, {252, 172}, {280, 166}, {302, 171}};
    for (const auto& pine : pines)
        for (int y = pine[1] - 46; y < pine[1]; ++y) {
            const double h = (pine[1] - y) / 46.0;
            const double width = 1 + 11 * (1 - h) * (0.75 + 0.25 * std::sin(y * 1.3));
            for (int x = static_cast<int>(pine[0] - width); x <= pine[0] + width; ++x)
                c.shade(x, y, r.trees, 0.2 + 0.5 * (x - pine[0] + width) / (2 * width + 1));
        }
}

} // namespace picturegen
