#include "tools/picturegen/showcase.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/picturegen/title.hpp"

namespace picturegen {
namespace {

struct ShowcaseRamps {
    Ramp sky, aurora, waterfall, river, fire, far, rock, moss, trees, glow, stars, snow, shore, mist, tent, water;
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
    r.sky = p.add(32, {{0, {0, 0, 4}}, {0.55, {2, 4, 14}}, {0.85, {5, 10, 20}}, {1, {9, 17, 24}}});
    r.aurora = add_cycle(p, 32, {2, 10, 14}, {24, 63, 40}, 2, 1.6);
    r.waterfall = add_cycle(p, 16, {8, 18, 36}, {50, 60, 63}, 2, 2.5);
    r.river = add_cycle(p, 16, {2, 8, 20}, {22, 40, 54}, 2, 3.0);
    r.fire = add_cycle(p, 16, {30, 4, 0}, {63, 56, 18}, 1, 1.2);
    r.far = p.add(16, {{0, {3, 5, 13}}, {0.5, {9, 15, 26}}, {1, {20, 32, 40}}});
    r.rock = p.add(16, {{0, {1, 1, 4}}, {0.45, {6, 8, 14}}, {0.8, {14, 20, 26}}, {1, {26, 40, 42}}});
    r.moss = p.add(6, {{0, {2, 6, 5}}, {1, {10, 26, 18}}});
    r.trees = p.add(8, {{0, {0, 2, 3}}, {0.6, {3, 10, 10}}, {1, {10, 30, 24}}});
    r.glow = p.add(10, {{0, {10, 4, 4}}, {0.5, {34, 14, 6}}, {1, {58, 34, 12}}});
    r.stars = p.add(8, {{0, {10, 12, 22}}, {1, {58, 60, 63}}});
    r.snow = p.add(10, {{0, {10, 16, 28}}, {0.5, {24, 38, 48}}, {1, {48, 62, 60}}});
    r.shore = p.add(8, {{0, {1, 2, 3}}, {1, {12, 12, 12}}});
    r.mist = p.add(6, {{0, {12, 22, 34}}, {1, {40, 52, 60}}});
    r.tent = p.add(6, {{0, {6, 3, 4}}, {1, {46, 22, 10}}});
    r.water = p.add(5, {{0, {1, 3, 10}}, {1, {5, 12, 24}}});
    if (r.aurora.first != 73 || r.waterfall.first != 105 || r.river.first != 121 || r.fire.first != 137)
        throw std::logic_error("showcase ranges moved: update showcase.hpp and vgaintro/showcase/scroll.txt");
    if (r.water.first + r.water.count > 256) throw std::logic_error("showcase palette has more than 256 colours");
    return r;
}

// Index in a cycling ramp for phase (in steps along the cycle).
void cycle(Canvas& c, int x, int y, Ramp r, double phase) {
    const int k = static_cast<int>(std::floor(phase)) % r.count;
    c.put(x, y, r.first + (k + r.count) % r.count);
}

bool in(const Canvas& c, int x, int y, Ramp r) {
    const int i = c.at(x, y);
    return i >= r.first && i < r.first + r.count;
}

constexpr int kFallLeft = 150, kFallRight = 176, kFallTop = 92, kPool = 160;
constexpr double kFireX = 58, kFireY = 180;

// The upper edge of the water: the pool under the fall, widening to the right.
double water_top(double x) { return kPool + 2 * std::sin(x / 23.0) + std::max(0.0, (x - 200) * 0.02); }
// The left bank, where the camp stands, runs down to the lower left.
double left_bank(double y) { return 128 - (y - kPool) * 2.1 + 4 * std::sin(y / 5.0); }

// A range of peaks drawn as a painter would: each peak has a sunlit and a shaded flank split
// by its crest, spurs that fan out from the summit, snow on the heights that reaches down the
// gullies, and the tone falling towards the valley.
struct Peak {
    double x, top, half;
};

void draw_range(Canvas& c, const ShowcaseRamps& r, const Peak* peaks, int count, double base, double light, unsigned seed) {
    for (int x = 0; x < Canvas::kWidth; ++x) {
        // The front-most flank at this column: the peak whose outline stands highest.
        double outline = 1e9;
        const Peak* front = nullptr;
        for (int i = 0; i < count; ++i) {
            const Peak& p = peaks[i];
            const double u = std::abs(x - p.x) / p.half;
            const double y = p.top + (base - p.top) * std::pow(u, 0.85) + 3 * (fbm(x / 9.0, i * 2.0, seed, 3) - 0.5) * std::min(1.0, u * 3);
            if (y < outline) outline = y, front = &p;
        }
        if (!front || outline >= Canvas::kHeight) continue;
        for (int y = static_cast<int>(std::ceil(outline)); y < Canvas::kHeight; ++y) {
            const double down = y - front->top;
            const double depth = (y - outline) / std::max(1.0, base - front->top);
            // Spurs fan from the summit: the angle of a line from it picks the spur.
            const double angle = (x - front->x) / (down + 6);
            const double spur = angle * 3.2 + 0.35 * noise(y / 7.0, angle * 2, seed + 5);
            const double f = spur - std::floor(spur);
            const bool crest_left = x < front->x + 2 * std::sin(down / 6.0);
            bool lit = crest_left;
            if (f < 0.1) lit = true;               // the lit edge of a spur on the shaded flank
            else if (f > 0.86) lit = false;        // the shaded gully beside it
            const double snow_line = (base - front->top) * 0.32 + 6 * noise(x / 5.0, 1.0, seed + 9) + (f > 0.8 || f < 0.06 ? 8 : 0);
            if (down < snow_line && y - outline < 40) {
                c.flat(x, y, r.snow, (lit ? 0.85 : 0.4) * light + (y - outline < 1 ? 0.1 : 0));
            } else {
                double t = (lit ? 0.55 : 0.28) * light - 0.3 * std::min(1.0, depth);
                if (y - outline < 1) t += 0.2;
                c.flat(x, y, r.far, t);
            }
        }
    }
}

void draw_pine(Canvas& c, const ShowcaseRamps& r, int px, int base, int height, double fire) {
    const int top = base - height;
    const int tier = std::max(4, height / 5);
    for (int y = top; y < base - 3; ++y) {
        const int into = y - top;
        // Tiers of branches that spread as they droop, each starting narrower than the last ended.
        const double half = 0.6 + (into / tier) * 1.6 + (into % tier) * 0.9 * (0.6 + into / static_cast<double>(height));
        for (int x = static_cast<int>(std::floor(px - half)); x <= px + half; ++x) {
            const bool left_edge = x <= px - half + 1 && (into % tier) > tier / 3;
            const bool right_edge = x >= px + half - 1;
            double t = 0.2;
            if (left_edge) t = 0.75;  // the aurora's light on the left tips
            if ((into % tier) == tier - 1 && std::abs(x - px) < half - 1) t = 0.05;  // shadow under a tier
            c.flat(x, y, r.trees, t);
            if (right_edge && fire > 0) c.flat(x, y, r.glow, 0.2 + 0.5 * fire);
        }
    }
    for (int y = base - 3; y < base; ++y) c.flat(px, y, r.shore, 0.3);
}

} // namespace

void draw_showcase(Canvas& c, Palette& p) {
    const ShowcaseRamps r = showcase_palette(p);
    // Night sky in clean bands, lighter towards the valley.
    for (int y = 0; y < Canvas::kHeight; ++y)
        for (int x = 0; x < Canvas::kWidth; ++x) c.flat(x, y, r.sky, std::pow(y / 140.0, 1.3));
    for (int i = 0; i < 220; ++i) {
        const int x = static_cast<int>(noise(i * 5.13, 2.3, 91) * 10000) % Canvas::kWidth;
        const int y = static_cast<int>(noise(i * 2.71, 7.7, 93) * 10000) % 120;
        const double bright = noise(i * 1.3, 3.3, 97);
        c.flat(x, y, r.stars, bright);
        if (bright > 0.8 && i % 3 == 0)
            for (int d : {-1, 1}) {
                c.flat(x + d, y, r.stars, bright * 0.4);
                c.flat(x, y + d, r.stars, bright * 0.4);
            }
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
    // Two ranges: the far one paler, the nearer one darker and lower.
    const Peak far_peaks[] = {{22, 92, 40}, {78, 76, 46}, {128, 94, 34}, {214, 72, 52}, {268, 90, 36}, {306, 80, 40}};
    draw_range(c, r, far_peaks, 6, 150, 1.0, 111);
    const Peak near_peaks[] = {{40, 112, 44}, {104, 120, 36}, {250, 108, 48}, {312, 118, 30}};
    draw_range(c, r, near_peaks, 4, 158, 0.6, 211);

    // The massif over the pool, split by the notch the water falls through: two crags of
    // jointed rock in columns of their own tone, with lit edges, broken ledges with moss, and
    // a lit rim along the crest.
    auto massif_top = [](double x) {
        const double off = std::abs(x - 163);
        double top = 84 + 0.005 * off * off + 7 * (fbm(x / 7.0, 0.5, 125, 3) - 0.5);
        if (off > 40) top += (off - 40) * 1.1 + 6 * (fbm(x / 4.0, 1.5, 126, 2) - 0.5);
        if (x >= kFallLeft - 1 && x < kFallRight + 1) top = std::max(top, kFallTop + 2.0);
        return top;
    };
    for (int x = 80; x < 250; ++x) {
        const double top = massif_top(x);
        if (top >= kPool) continue;
        for (int y = static_cast<int>(std::ceil(top)); y < kPool + 2; ++y) {
            const double into = y - top;
            const double wobble = 3 * noise(y / 16.0, x / 40.0, 127);
            const double column = (x + wobble) / 7.0;
            const int id = static_cast<int>(std::floor(column));
            const double across = column - id;
            double t = 0.26 + 0.18 * noise(id * 1.7, 0.5, 128) + (x < 163 ? 0.06 : 0.0);
            t -= 0.2 * smoothstep(8, 66, into);
            if (across < 0.15) t += 0.16;        // the lit edge of a column
            else if (across > 0.86) t = 0.05;    // the joint beside it
            // Ledges: a lit step broken along its length, moss on the step, shadow beneath.
            const double step = (y + 5 * noise(id * 0.9, 2.5, 129)) / 15.0;
            const double sf = step - std::floor(step);
            const bool ledge = noise(x / 6.0, std::floor(step), 130) > 0.4 && into > 4;
            if (ledge && sf < 0.08) t = 0.62;
            else if (ledge && sf < 0.16) t = 0.04;
            if (into < 1) t = 0.95;
            else if (into < 2.5) t = 0.68;
            c.flat(x, y, r.rock, t);
            if (ledge && sf < 0.08 && noise(x / 3.0, y, 135) > 0.45) c.flat(x, y - 1, r.moss, 0.3 + 0.6 * noise(x / 2.0, y, 136));
        }
        // Moss and low scrub along the crest.
        if (x < kFallLeft - 2 || x >= kFallRight + 2)
            for (int y = static_cast<int>(std::ceil(top)) - 2; y < top + 1; ++y)
                if (noise(x / 2.5, y / 2.0, 137) > 0.5) c.flat(x, y, r.moss, 0.2 + 0.6 * (y >= top));
    }
    // Waterfall from the notch into the pool.
    for (int y = kFallTop; y < kPool + 4; ++y)
        for (int x = kFallLeft; x < kFallRight; ++x) {
            const double edge = std::min(x - kFallLeft, kFallRight - 1 - x);
            if (edge < 2 && noise(x * 0.5, y * 0.3, 121) > 0.5) continue;
            // Each strand of water has its own phase and speed of fall: streaks, not a pattern.
            const double strand = noise(x * 0.9, 0.5, 123), lean = 0.55 + 0.35 * noise(x * 0.7, 3.5, 124);
            cycle(c, x, y, r.waterfall, -y * lean + 24 * strand + 3 * noise(x * 0.5, y / 9.0, 122));
        }
    // The valley floor: dark banks on both sides of the water, in front of the ranges.
    for (int x = 0; x < Canvas::kWidth; ++x) {
        const double floor_top = 150 + 4 * fbm(x / 20.0, 0.5, 138, 2);
        for (int y = static_cast<int>(std::ceil(floor_top)); y < Canvas::kHeight; ++y) {
            if (in(c, x, y, r.rock) || in(c, x, y, r.waterfall) || in(c, x, y, r.moss)) continue;
            const double grass = std::floor(fbm(x / 10.0, y / 5.0, 139, 2) * 3) / 3;
            c.flat(x, y, r.shore, y < floor_top + 1 ? 0.5 : 0.12 + 0.2 * grass);
        }
    }
    // River: dark water in flat bands, crossed by strokes of the cycling range that grow longer
    // towards the viewer; the rotation runs a glint along each stroke to the right.
    for (int y = kPool; y < Canvas::kHeight; ++y)
        for (int x = 0; x < Canvas::kWidth; ++x) {
            if (y < water_top(x) || x < left_bank(y)) continue;
            const double near = (y - kPool) / static_cast<double>(Canvas::kHeight - kPool);
            const double dash = noise(x / (5.0 + 16 * near), y * 0.9, 141);
            if (dash > 0.5 - 0.1 * near) {
                cycle(c, x, y, r.river, -x / (2.5 + 5.0 * near) + 16 * noise(y * 0.9, 0.5, 142));
            } else {
                c.flat(x, y, r.water, 0.55 - 0.45 * near + (y < water_top(x) + 2 ? 0.3 : 0.0));
            }
        }
    // The bank lines: a lit lip of stones along the water.
    for (int y = kPool; y < Canvas::kHeight; ++y) {
        const int x = static_cast<int>(std::floor(left_bank(y)));
        c.flat(x, y, r.shore, 0.7);
        c.flat(x - 1, y, r.shore, 0.45);
    }
    for (int x = 0; x < Canvas::kWidth; ++x) {
        const int y = static_cast<int>(std::ceil(water_top(x)));
        if (x > left_bank(y) && !in(c, x, y - 1, r.waterfall)) c.flat(x, y - 1, r.shore, 0.55);
    }
    // Mist where the water falls into the pool: lumps of spray in flat tones, brightest where
    // the water strikes.
    for (int y = kPool - 14; y < kPool + 12; ++y)
        for (int x = kFallLeft - 24; x < kFallRight + 24; ++x) {
            const double d = std::hypot((x - (kFallLeft + kFallRight) / 2.0) / 28.0, (y - kPool - 1) / 8.0);
            const double puff = d - 0.5 * (fbm(x / 6.0, y / 4.0, 143, 2) - 0.5) - (y < kPool ? 0.15 * noise(x / 3.0, 0.5, 144) : 0);
            if (puff < 0.35) c.flat(x, y, r.mist, 0.9 - puff);
            else if (puff < 0.6) c.flat(x, y, r.mist, 0.4);
            else if (puff < 0.8 && (x + y) % 2 == 0 && noise(x / 2.0, y / 2.0, 145) > 0.5) c.flat(x, y, r.mist, 0.1);
        }
    // The camp: firelight on the ground in rings, a tent, a ring of stones, logs and the fire.
    for (int y = 150; y < Canvas::kHeight; ++y)
        for (int x = 0; x < 130; ++x) {
            if (!in(c, x, y, r.shore)) continue;
            const double d = std::hypot((x - kFireX) / 48.0, (y - kFireY) / 20.0) + 0.25 * (noise(x / 4.0, y / 3.0, 140) - 0.5);
            if (d < 0.75) c.flat(x, y, r.glow, 0.05 + std::floor((0.75 - d) * 4) / 7);
        }
    // The tent: lit on its right face by the fire, a dark doorway.
    const int tx = 28, tbase = 186, tapex = 164;
    for (int y = tapex; y < tbase; ++y) {
        const double half = (y - tapex) * 0.85;
        for (int x = static_cast<int>(tx - half); x <= tx + half; ++x) {
            const bool right = x >= tx;
            double t = right ? 0.55 + 0.3 * (x - tx) / (half + 1) : 0.12;
            if (right && std::abs(x - (tx + half * 0.45)) < (y - tapex) * 0.22 && y > tapex + 8) t = 0.02;  // doorway
            if (x == tx) t = 0.9;  // ridge pole catches the light
            c.flat(x, y, r.tent, t);
        }
    }
    for (int y = tbase - 1; y <= tbase; ++y)
        for (int x = tx - 20; x < tx + 22; ++x)
            if (y == tbase || in(c, x, y, r.glow) || in(c, x, y, r.shore)) c.flat(x, y, r.shore, 0.05);
    // Fire: tongues of the cycling range that lick upwards, fed by two crossed logs.
    const int fx = static_cast<int>(kFireX), fy = static_cast<int>(kFireY);
    for (int y = fy - 28; y < fy; ++y)
        for (int x = fx - 10; x < fx + 10; ++x) {
            const double h = (fy - y) / 28.0;
            const double tongue = 0.6 + 0.45 * std::sin((x - fx) * 1.1 + h * 3.0) * h;
            const double width = 11 * std::pow(1 - h, 0.9) * tongue * (0.75 + 0.4 * noise(x * 0.3, y * 0.15, 137));
            if (std::abs(x - fx) > width) continue;
            cycle(c, x, y, r.fire, y * 0.8 + 6 * noise(x * 0.4, 0.3, 139));
        }
    for (int i = -11; i <= 11; ++i) {
        c.flat(fx + i, fy + (i * 2) / 11, r.tent, 0.15);
        c.flat(fx + i, fy - (i * 2) / 11 + 1, r.tent, 0.3);
    }
    for (int i = 0; i < 9; ++i) {
        const double a = i * 2 * M_PI / 9;
        const int sx = fx + static_cast<int>(std::lround(std::cos(a) * 13)), sy = fy + 2 + static_cast<int>(std::lround(std::sin(a) * 3));
        for (int d = -1; d <= 1; ++d) c.flat(sx + d, sy, r.shore, d < 0 ? 0.4 : 0.9);
        c.flat(sx, sy - 1, r.shore, 0.8);
    }
    // Pines on both banks; those near the fire catch its light on their right.
    struct Pine {
        int x, base, height;
    };
    const Pine pines[] = {{8, 170, 44}, {100, 166, 40}, {114, 162, 30}, {224, 160, 36}, {240, 166, 46},
                          {262, 158, 30}, {284, 164, 44}, {306, 168, 50}};
    for (const Pine& pine : pines) {
        const double fire = std::max(0.0, 1 - std::abs(pine.x - kFireX) / 60.0);
        draw_pine(c, r, pine.x, pine.base, pine.height, pine.x > kFireX ? 0.0 : fire);
    }
}

} // namespace picturegen
