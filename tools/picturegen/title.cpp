#include "tools/picturegen/title.hpp"

#include <algorithm>
#include <cmath>

#include "tools/picturegen/logo.hpp"

namespace picturegen {
namespace {

constexpr int kHorizon = 134;
constexpr double kSunX = 252, kSunY = 134, kSunRadius = 21;
constexpr double kLampX = 58, kLampY = 63;

double sun_glow(double x, double y) {
    const double dx = (x - kSunX) / 95.0, dy = (y - kSunY) / 55.0;
    return std::exp(-(dx * dx + dy * dy));
}

// Top edge of the headland: a rounded cliff on the left that drops into the sea.
double cliff_top(double x) {
    const double plateau = 108 + 3 * std::sin(x * 0.09) + 5 * (fbm(x * 0.05, 3.0, 7, 3) - 0.5);
    if (x < 96) return plateau;
    const double fall = (x - 96) / 60.0;
    return plateau + (kHorizon + 26 - plateau) * smoothstep(0, 1, fall) + 6 * (fbm(x * 0.12, 9.0, 8, 3) - 0.5);
}

void draw_sky(Canvas& c, const TitleRamps& r) {
    for (int y = 0; y < kHorizon; ++y)
        for (int x = 0; x < Canvas::kWidth; ++x) {
            const double v = static_cast<double>(y) / kHorizon;
            double t = 0.08 + 0.78 * std::pow(v, 1.6) + 0.22 * sun_glow(x, y);
            c.shade(x, y, r.sky, t);
        }
    // Stars where the sky is still dark.
    for (int i = 0; i < 160; ++i) {
        const int x = static_cast<int>(noise(i * 7.31, 1.7, 41) * 10000) % Canvas::kWidth;
        const int y = static_cast<int>(noise(i * 3.77, 9.1, 43) * 10000) % 80;
        const double darkness = 1 - y / 80.0 - sun_glow(x, y);
        if (darkness < 0.25) continue;
        const double bright = noise(i * 1.9, 4.4, 47) * darkness;
        c.shade(x, y, r.stars, bright);
        if (bright > 0.62) {
            c.shade(x + 1, y, r.stars, bright * 0.45);
            c.shade(x - 1, y, r.stars, bright * 0.45);
            c.shade(x, y + 1, r.stars, bright * 0.45);
            c.shade(x, y - 1, r.stars, bright * 0.45);
        }
    }
}

void draw_clouds(Canvas& c, const TitleRamps& r) {
    for (int y = 70; y < kHorizon - 4; ++y)
        for (int x = 0; x < Canvas::kWidth; ++x) {
            const double band = smoothstep(70, 90, y) * (1 - smoothstep(118, kHorizon - 4, y));
            const double n = fbm(x / 70.0, y / 5.5, 11, 5);
            const double density = (n - 0.52) * 4.0 * band;
            if (density <= 0) continue;
            // Lit from below by the sun: brighter towards the bottom of each streak and near the sun.
            const double below = fbm(x / 70.0, (y + 3) / 5.5, 11, 5) < n ? 0.25 : 0.0;
            const double t = 0.12 + 0.55 * sun_glow(x, y) + below + 0.2 * (y - 70) / 64.0;
            c.blend(x, y, r.cloud, t, std::min(1.0, density * 3.0));
        }
}

void draw_sun(Canvas& c, const TitleRamps& r) {
    for (int y = static_cast<int>(kSunY - kSunRadius); y < kHorizon; ++y)
        for (int x = static_cast<int>(kSunX - kSunRadius); x <= kSunX + kSunRadius; ++x) {
            const double d = std::hypot(x - kSunX, y - kSunY) / kSunRadius;
            if (d > 1) continue;
            // Thin bands of haze cross the lower half of the disc.
            const double stripe = std::fmod(kSunY - y, 6.0);
            if (y > kSunY - 11 && stripe < (kSunY - y < 5 ? 3.0 : 1.2)) continue;
            c.shade(x, y, r.sun, 1 - 0.55 * d * d - 0.3 * (y - (kSunY - kSunRadius)) / kSunRadius);
        }
}

void draw_hills(Canvas& c, const TitleRamps& r) {
    for (int x = 140; x < Canvas::kWidth; ++x) {
        const double h = 5 + 9 * fbm(x / 30.0, 1.0, 21, 4) * smoothstep(140, 190, x);
        for (int y = static_cast<int>(kHorizon - h); y < kHorizon; ++y)
            c.shade(x, y, r.hills, 0.35 + 0.5 * (y - (kHorizon - h)) / h * 0.6 + 0.25 * sun_glow(x, y));
    }
}

void draw_sea(Canvas& c, const TitleRamps& r) {
    for (int y = kHorizon; y < Canvas::kHeight; ++y) {
        const double depth = static_cast<double>(y - kHorizon) / (Canvas::kHeight - kHorizon);
        for (int x = 0; x < Canvas::kWidth; ++x) {
            const double wave = fbm(x / (18.0 + 30 * depth), y / (1.2 + 2.5 * depth), 31, 3);
            double t = 0.92 - 0.75 * std::pow(depth, 0.7) + 0.35 * sun_glow(x, kHorizon - (y - kHorizon) * 2) * (1 - depth);
            t += (wave - 0.5) * 0.35;
            c.shade(x, y, r.sea, t);
            // The sun's road: broken bright dashes that widen towards the viewer.
            const double spread = 10 + 60 * depth;
            const double across = std::abs(x - kSunX) / spread;
            const double glitter = wave - 0.42 - across * 0.5 - depth * 0.15;
            if (across < 1.2 && glitter > 0) c.shade(x, y, r.sun, 0.25 + glitter * 2.4 - depth * 0.3);
        }
    }
}

void draw_headland(Canvas& c, const TitleRamps& r) {
    for (int x = 0; x < 175; ++x) {
        const double top = cliff_top(x);
        for (int y = static_cast<int>(top); y < Canvas::kHeight; ++y) {
            const double into = y - top;
            const double rock = fbm(x / 14.0, y / 4.0, 51, 4) * 0.7 + 0.3 * noise(x / 3.0, y / 2.0, 53);
            // Rim light on the sunward edge and along the crest.
            const double right_edge = cliff_top(x + 2) > y ? 1.0 : 0.0;
            double t = 0.05 + 0.55 * rock * (1 - 0.6 * smoothstep(0, 50, into));
            t += 0.45 * std::max(0.0, 1 - into / 2.5) + 0.35 * right_edge * (1 - smoothstep(0, 30, into));
            // Ledges of rock catch the light on their upper faces.
            const double strata = fbm(x / 30.0, y / 2.2, 57, 3);
            if (strata > 0.62 && fbm(x / 30.0, (y - 1) / 2.2, 57, 3) <= 0.62) t += 0.25 * (0.4 + x / 200.0);
            c.shade(x, y, r.cliff, t);
        }
    }
    // Foam where the headland meets the water.
    for (int x = 100; x < 176; ++x) {
        const double top = cliff_top(x);
        if (top > Canvas::kHeight) continue;
        for (int y = std::max(static_cast<int>(top) - 2, kHorizon); y < std::min(Canvas::kHeight, static_cast<int>(top) + 1); ++y)
            c.blend(x, y, r.foam, 0.1 + 0.5 * noise(x * 0.7, y * 0.9, 61), 0.3);
    }
}

void draw_town(Canvas& c, const TitleRamps& r) {
    struct House {
        int x, w, h, roof;
    };
    // Houses along the harbour at the foot of the cliff, left to right.
    const House houses[] = {{6, 22, 16, 8}, {30, 16, 20, 7}, {48, 26, 14, 9}, {76, 18, 22, 8}, {96, 24, 15, 9}};
    const int ground = 178;
    for (const House& h : houses) {
        const int top = ground - h.h;
        for (int y = top - h.roof; y < ground; ++y)
            for (int x = h.x; x < h.x + h.w; ++x) {
                const double mid = h.x + h.w / 2.0;
                if (y < top && std::abs(x - mid) > (y - (top - h.roof)) * (h.w / 2.0) / h.roof) continue;
                const bool roof = y < top;
                const double side = (x - h.x) / static_cast<double>(h.w);
                // Lit from the sunset on the right; the eaves cast a shadow on the wall.
                const bool edge = x == h.x || (roof && std::abs(x - mid) + 1 > (y - (top - h.roof)) * (h.w / 2.0) / h.roof);
                const double wall = y < top + 2 ? 0.25 : 0.42 + 0.4 * side;
                c.shade(x, y, r.town, edge ? 0.05 : roof ? 0.15 + 0.5 * side * side : wall);
            }
        for (int wx = h.x + 3; wx + 3 < h.x + h.w; wx += 7)
            for (int wy = top + 4; wy + 4 < ground; wy += 8) {
                if (noise(wx * 0.37, wy * 0.41, 71) < 0.35) continue;
                for (int y = wy; y < wy + 4; ++y)
                    for (int x = wx; x < wx + 3; ++x) c.shade(x, y, r.window, 0.4 + 0.6 * (1 - (y - wy) / 4.0));
            }
    }
    // The quay and the pier that runs out into the harbour, with their reflections of light.
    constexpr int kQuayEnd = 150, kPierEnd = 214;
    auto rock = [&](int x, int y) { return c.at(x, y) >= r.cliff.first && c.at(x, y) < r.cliff.first + r.cliff.count; };
    for (int y = ground + 5; y < Canvas::kHeight; ++y)
        for (int x = kQuayEnd; x < kPierEnd; ++x)
            if (rock(x, y)) c.shade(x, y, r.sea, 0.1 + 0.25 * fbm(x / 20.0, y / 2.0, 73, 3));
    for (int y = ground; y < ground + 5; ++y)
        for (int x = 0; x < kPierEnd; ++x)
            if (x < kQuayEnd || y < ground + 2) c.shade(x, y, r.town, y == ground ? 0.6 : 0.15);
    for (int x = kQuayEnd + 2; x < kPierEnd; x += 9)
        for (int y = ground + 2; y < ground + 12; ++y) c.shade(x, y, r.town, 0.1);
    for (int y = ground + 5; y < Canvas::kHeight; ++y)
        for (int x = 0; x < kQuayEnd; ++x) {
            const double wave = fbm(x / 20.0, y / 2.0, 73, 3);
            c.shade(x, y, r.sea, 0.1 + 0.25 * wave);
            if (c.at(x, ground - 8) >= r.window.first && c.at(x, ground - 8) < r.window.first + r.window.count &&
                wave > 0.55)
                c.shade(x, y, r.window, 0.2 + (wave - 0.55) * 2);
        }
}

void draw_boat(Canvas& c, const TitleRamps& r) {
    const int bx = 190, by = 158;
    for (int y = by - 30; y < by + 6; ++y)
        for (int x = bx - 20; x < bx + 26; ++x) {
            const bool hull = y >= by && y < by + 6 && x >= bx - 18 + (y - by) && x <= bx + 22 - (y - by) * 2;
            const bool mast = x == bx + 1 && y < by;
            const bool sail = y < by - 2 && y > by - 28 && x > bx + 2 && x < bx + 3 + (y - (by - 28)) * 0.7;
            const bool jib = y < by - 3 && y > by - 24 && x < bx && x > bx - (y - (by - 24)) * 0.6;
            if (hull || mast) c.shade(x, y, r.town, hull && y == by ? 0.45 : 0.08);
            if (sail || jib) c.shade(x, y, r.cloud, 0.35 + 0.4 * (x - bx + 20) / 46.0 + 0.2 * sun_glow(x, y));
        }
    for (int y = by + 6; y < by + 14; ++y)
        for (int x = bx - 16; x < bx + 20; ++x)
            if (noise(x * 0.3, y * 1.3, 81) > 0.45) c.shade(x, y, r.town, 0.1);
}

void draw_lighthouse(Canvas& c, const TitleRamps& r) {
    const double base = cliff_top(kLampX) + 2, top = kLampY + 7;
    // Beams from the lantern, fading with distance: the sky and the clouds they cross are
    // lifted along their own ramps, and a dithered core of lamp light runs near the lantern.
    auto in = [&](int index, Ramp ramp) { return index >= ramp.first && index < ramp.first + ramp.count; };
    for (int y = 0; y < kHorizon; ++y)
        for (int x = 0; x < Canvas::kWidth; ++x) {
            const double dx = x - kLampX, dy = y - kLampY;
            const double dist = std::hypot(dx, dy);
            if (dist < 6) continue;
            const double angle = std::atan2(dy, dx);
            for (double beam : {-0.2, 3.1}) {
                const double off = std::abs(std::remainder(angle - beam, 2 * M_PI));
                const double width = 0.05 + 3.0 / dist;
                if (off > width) continue;
                const double strength = (1 - off / width) * std::exp(-dist / 120.0);
                const int index = c.at(x, y);
                if (in(index, r.sky)) {
                    const double v = static_cast<double>(y) / kHorizon;
                    const double t = 0.08 + 0.78 * std::pow(v, 1.6) + 0.22 * sun_glow(x, y);
                    c.shade(x, y, r.sky, t + 0.45 * strength);
                } else if (in(index, r.cloud)) {
                    c.shade(x, y, r.cloud, (index - r.cloud.first) / static_cast<double>(r.cloud.count - 1) + 0.3 * strength);
                }
                if (dist < 50) c.blend(x, y, r.glow, 0.2 + 0.6 * strength, strength * (1 - dist / 50));
            }
        }
    for (int y = static_cast<int>(top); y < base; ++y) {
        const double v = (y - top) / (base - top);
        const double half = 5.5 + 4.5 * v;
        const bool red = static_cast<int>((y - top) / 9) % 2 == 1;
        for (int x = static_cast<int>(kLampX - half); x <= kLampX + half; ++x) {
            const double across = (x - (kLampX - half)) / (2 * half);  // 0 left .. 1 right (lit by the sun)
            const double t = 0.1 + 0.85 * std::pow(across, 1.3);
            c.shade(x, y, red ? r.stripe : r.tower, t);
        }
    }
    // Gallery, lantern and cap.
    for (int x = static_cast<int>(kLampX - 9); x <= kLampX + 9; ++x) {
        c.shade(x, static_cast<int>(top) - 1, r.town, 0.5);
        c.shade(x, static_cast<int>(top), r.town, 0.2);
        if ((x - static_cast<int>(kLampX)) % 3 == 0) c.shade(x, static_cast<int>(top) - 2, r.town, 0.3);
    }
    for (int y = static_cast<int>(kLampY - 5); y < top - 1; ++y)
        for (int x = static_cast<int>(kLampX - 5); x <= kLampX + 5; ++x) {
            const double d = std::hypot(x - kLampX, (y - kLampY) * 1.4) / 7.0;
            c.shade(x, y, r.glow, 1 - d * 0.7);
        }
    for (int y = static_cast<int>(kLampY - 12); y < kLampY - 5; ++y) {
        const double half = 7 * (y - (kLampY - 12)) / 7.0;
        for (int x = static_cast<int>(kLampX - half); x <= kLampX + half; ++x)
            c.shade(x, y, r.stripe, 0.15 + 0.6 * (x - kLampX + half) / (2 * half + 1));
    }
    c.shade(static_cast<int>(kLampX), static_cast<int>(kLampY - 13), r.town, 0.4);
    c.shade(static_cast<int>(kLampX), static_cast<int>(kLampY - 14), r.town, 0.4);
}

} // namespace

void add_chrome_ramps(Palette& p, TitleRamps& r) {
    r.chrome_sky = p.add(20, {{0, {4, 6, 22}}, {0.45, {16, 28, 50}}, {0.85, {46, 56, 63}}, {1, {62, 63, 63}}});
    r.chrome_ground = p.add(16, {{0, {12, 5, 3}}, {0.4, {34, 16, 8}}, {0.8, {56, 40, 18}}, {1, {63, 58, 36}}});
    r.outline = p.add(4, {{0, {1, 0, 4}}, {1, {9, 6, 18}}});
}

TitleRamps title_palette(Palette& p) {
    TitleRamps r;
    add_chrome_ramps(p, r);
    r.sky = p.add(64, {{0, {1, 1, 8}},
                       {0.2, {5, 4, 18}},
                       {0.42, {17, 8, 29}},
                       {0.6, {36, 12, 32}},
                       {0.76, {53, 20, 26}},
                       {0.9, {62, 36, 20}},
                       {1, {63, 54, 32}}});
    r.sun = p.add(8, {{0, {60, 30, 12}}, {0.5, {63, 50, 22}}, {1, {63, 63, 52}}});
    r.sea = p.add(40, {{0, {0, 1, 5}}, {0.3, {4, 5, 16}}, {0.6, {16, 9, 27}}, {0.85, {38, 16, 28}}, {1, {56, 30, 24}}});
    r.hills = p.add(12, {{0, {8, 4, 16}}, {0.6, {22, 9, 26}}, {1, {40, 16, 28}}});
    r.cliff = p.add(16, {{0, {2, 1, 5}}, {0.35, {8, 5, 14}}, {0.7, {24, 10, 20}}, {1, {52, 24, 18}}});
    r.tower = p.add(12, {{0, {12, 10, 22}}, {0.5, {36, 30, 40}}, {1, {63, 56, 46}}});
    r.stripe = p.add(8, {{0, {12, 2, 8}}, {0.6, {42, 8, 12}}, {1, {62, 24, 16}}});
    r.glow = p.add(10, {{0, {44, 24, 22}}, {0.5, {62, 46, 26}}, {1, {63, 63, 50}}});
    r.town = p.add(12, {{0, {1, 1, 4}}, {0.5, {8, 5, 14}}, {1, {30, 16, 22}}});
    r.window = p.add(8, {{0, {40, 16, 4}}, {1, {63, 52, 22}}});
    r.stars = p.add(8, {{0, {14, 12, 26}}, {1, {58, 60, 63}}});
    r.cloud = p.add(12, {{0, {12, 6, 22}}, {0.4, {34, 12, 32}}, {0.75, {58, 28, 30}}, {1, {63, 52, 36}}});
    r.foam = p.add(5, {{0, {30, 24, 36}}, {1, {58, 56, 60}}});
    return r;
}

void chrome(Canvas& c, int x, int y, const TitleRamps& r, double u, double light) {
    constexpr double kHorizonLine = 0.55;
    if (u < kHorizonLine) {
        c.shade(x, y, r.chrome_sky, 0.1 + 0.9 * std::pow(u / kHorizonLine, 1.4) + 0.35 * light);
    } else {
        c.shade(x, y, r.chrome_ground, 0.05 + 0.95 * (u - kHorizonLine) / (1 - kHorizonLine) + 0.3 * light);
    }
}

void draw_title(Canvas& c, const TitleRamps& r) {
    draw_sky(c, r);
    draw_clouds(c, r);
    draw_sun(c, r);
    draw_hills(c, r);
    draw_sea(c, r);
    draw_lighthouse(c, r);
    draw_headland(c, r);
    draw_boat(c, r);
    draw_town(c, r);
    draw_logo(c, r);
}

} // namespace picturegen
