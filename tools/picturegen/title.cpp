#include "tools/picturegen/title.hpp"

#include <algorithm>
#include <cmath>

#include "tools/picturegen/logo.hpp"

namespace picturegen {
namespace {

constexpr int kHorizon = 134;
constexpr int kWaterline = 183;  // where the headland and the quay stand in the harbour water
constexpr double kSunX = 252, kSunY = 134, kSunRadius = 21;
constexpr double kLampX = 58, kLampY = 63;

double sun_glow(double x, double y) {
    const double dx = (x - kSunX) / 95.0, dy = (y - kSunY) / 55.0;
    return std::exp(-(dx * dx + dy * dy));
}

// Top edge of the headland: a rounded cliff on the left whose slope runs down to the water
// and ends in a low point of rock at about x = 178.
constexpr double kPointX = 178;
double cliff_top(double x) {
    const double plateau = 108 + 3 * std::sin(x * 0.09) + 5 * (fbm(x * 0.05, 3.0, 7, 3) - 0.5);
    if (x < 96) return plateau;
    const double fall = (x - 96) / (kPointX - 96);
    // Steep below the shoulder, then a toe that flattens out as it meets the water.
    const double drop = fall >= 1 ? 1.0 : 1 - std::pow(1 - fall, 1.7);
    return plateau + (kWaterline + 1 - plateau) * drop + 5 * (fbm(x * 0.12, 9.0, 8, 3) - 0.5) * (1 - fall);
}

void draw_sky(Canvas& c, const TitleRamps& r) {
    for (int y = 0; y < kHorizon; ++y)
        for (int x = 0; x < Canvas::kWidth; ++x) {
            const double v = static_cast<double>(y) / kHorizon;
            const double t = 0.08 + 0.78 * std::pow(v, 1.6) + 0.22 * sun_glow(x, y);
            c.flat(x, y, r.sky, t);  // 64 entries: bands of one to three rows, no dither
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

// Banks of cloud placed by hand: long thin shapes with a lumpy top and a flat base, dark
// on top and lit from below by the sun, in clean bands of the cloud ramp.
void draw_clouds(Canvas& c, const TitleRamps& r) {
    struct Bank {
        double x, base, half, height;
        unsigned seed;
    };
    const Bank banks[] = {{34, 88, 40, 10, 1}, {128, 80, 30, 6, 2},  {290, 96, 42, 11, 3}, {78, 118, 58, 8, 4},
                          {214, 115, 46, 7, 5}, {302, 125, 26, 5, 6}, {160, 127, 24, 4, 7}};
    for (const Bank& b : banks)
        for (int x = static_cast<int>(b.x - b.half); x <= b.x + b.half; ++x) {
            const double u = (x - b.x) / b.half;
            if (std::abs(u) >= 1) continue;
            const double body = std::pow(1 - u * u, 0.6);
            // Puffs along the top, a base that lifts a little at the ends.
            const double lumps = 0.55 + 0.45 * noise(x / 7.0, b.seed * 3.1, 13) + 0.25 * noise(x / 3.0, b.seed, 17);
            const double top = b.base - b.height * body * lumps;
            const double bottom = b.base + 2.0 * body - 1.0;
            for (int y = static_cast<int>(std::ceil(top)); y <= bottom; ++y) {
                const double down = (y - top) / std::max(1.0, bottom - top);  // 0 top .. 1 base
                const double sun = sun_glow(x, y);
                double t = 0.02 + 0.12 * down + 0.4 * sun;
                if (y > bottom - 1) t += 0.34 + 0.2 * sun;      // the lit underside
                else if (y > bottom - 2.5) t += 0.16 + 0.1 * sun;
                else if (y < top + 1) t += 0.06;               // a soft upper rim
                c.flat(x, y, r.cloud, t);
            }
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

// The headland in flat tones of the cliff ramp: a lit rim along the crest and the sunward
// slope, ledges that run down with the rock's bedding, broad patches of lighter and darker
// rock, and the shadow deepening towards the foot. It ends in a low rocky point with a few
// stones and foam where it meets the water.
void draw_headland(Canvas& c, const TitleRamps& r) {
    for (int x = 0; x <= static_cast<int>(kPointX) + 2; ++x) {
        const double top = cliff_top(x);
        if (top >= kWaterline) continue;
        const double slope = cliff_top(x + 1) - cliff_top(x - 1);  // > 0 where the rock faces the sun
        for (int y = static_cast<int>(std::ceil(top)); y < kWaterline; ++y) {
            const double into = y - top;
            const double patch = std::floor(fbm(x / 26.0, y / 18.0, 51, 3) * 4) / 4;  // four broad tones
            double t = 0.16 + 0.16 * patch - 0.14 * smoothstep(4, 46, into);
            // Bedding planes dip towards the sea: a lit upper face and a dark line beneath.
            const double bed = std::fmod(y - 0.42 * x + 4 * noise(x / 30.0, 0.5, 55) + 400, 13.0);
            const double fade = 1 - smoothstep(10, 55, into);
            const bool ledge = into > 3 && noise(x / 9.0, y / 9.0, 57) > 0.38;  // ledges break off
            if (ledge && bed < 1) t += 0.2 * fade;
            else if (ledge && bed < 2) t -= 0.08;
            // Rim light on the crest, wider where the slope turns to the sun.
            const double rim = slope > 0.3 ? 3.0 : 1.5;
            if (into < 1) t = 0.95;
            else if (into < rim) t = 0.7;
            else if (slope > 0.3 && into < rim + 3) t += 0.2;
            c.flat(x, y, r.cliff, t);
        }
        // Foam along the foot of the point, in short runs.
        if (x > 140 && noise(x / 2.5, 0.5, 61) > 0.35) {
            c.flat(x, kWaterline, r.foam, 0.35 * noise(x / 4.0, 1.5, 63));
            if (noise(x / 2.0, 2.5, 65) > 0.6) c.flat(x, kWaterline + 1, r.foam, 0.0);
        }
    }
    // Stones off the point: lit tops, dark sides, a line of foam around their feet.
    struct Stone {
        int x, w, h;
    };
    for (const Stone& s : {Stone{183, 6, 3}, Stone{191, 3, 2}, Stone{197, 2, 1}}) {
        for (int y = kWaterline - s.h; y < kWaterline; ++y)
            for (int x = s.x - (y - (kWaterline - s.h)) / 2; x < s.x + s.w + (y - (kWaterline - s.h)); ++x)
                c.flat(x, y, r.cliff, y == kWaterline - s.h ? 0.7 : 0.15);
        for (int x = s.x - 2; x < s.x + s.w + s.h + 2; ++x) c.flat(x, kWaterline, r.foam, 0.1 + 0.3 * ((x + s.x) % 3 == 0));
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
    // The quay and the pier that runs out past the point, with their reflections of light.
    constexpr int kQuayEnd = 150, kPierEnd = 214;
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
    const int bx = 190, by = 158, keel = by + 5;
    enum Part { kNone, kDeck, kHull, kSail };
    auto part = [&](int x, int y) {
        const bool hull = y >= by && y <= keel && x >= bx - 18 + (y - by) && x <= bx + 22 - (y - by) * 2;
        const bool mast = x == bx + 1 && y < by && y >= by - 30;
        const bool sail = y < by - 2 && y > by - 28 && x > bx + 2 && x < bx + 3 + (y - (by - 28)) * 0.7;
        const bool jib = y < by - 3 && y > by - 24 && x < bx && x > bx - (y - (by - 24)) * 0.6;
        if (hull) return y == by ? kDeck : kHull;
        if (mast) return kHull;
        if (sail || jib) return kSail;
        return kNone;
    };
    auto sail_level = [&](int x, int y) { return 0.35 + 0.4 * (x - bx + 20) / 46.0 + 0.2 * sun_glow(x, y); };
    // The reflection: the boat upside down below the keel, swayed by the ripples, broken by
    // rows of open water that widen away from the hull, and darker than the boat itself.
    for (int ry = keel + 1; ry < Canvas::kHeight; ++ry) {
        const int d = ry - keel;  // rows below the keel
        const int y = keel + 1 - d;
        if (d > 3 && (d % 4 == 3 || (d > 14 && d % 4 == 1))) continue;
        const int sway = static_cast<int>(std::lround(std::sin(ry * 1.1) * std::min(2.0, d / 8.0)));
        for (int x = bx - 20; x < bx + 26; ++x) {
            const Part p = part(x, y);
            if (p == kNone) continue;
            if (p == kSail) {
                c.flat(x + sway, ry, r.cloud, sail_level(x, y) * 0.62 - d * 0.004);
            } else {
                // The hull darkens the water it lies on rather than blotting it out.
                const int under = c.at(x + sway, ry);
                const bool sea = under >= r.sea.first && under < r.sea.first + r.sea.count;
                const double level = sea ? (under - r.sea.first) / static_cast<double>(r.sea.count - 1) : 0.3;
                c.flat(x + sway, ry, r.sea, level * 0.45 + (p == kDeck ? 0.08 : 0.0));
            }
        }
    }
    for (int y = by - 30; y <= keel; ++y)
        for (int x = bx - 20; x < bx + 26; ++x) {
            const Part p = part(x, y);
            if (p == kDeck) c.shade(x, y, r.town, 0.45);
            else if (p == kHull) c.shade(x, y, r.town, 0.08);
            else if (p == kSail) c.shade(x, y, r.cloud, sail_level(x, y));
        }
}

void draw_lighthouse(Canvas& c, const TitleRamps& r) {
    const double base = cliff_top(kLampX) + 2, top = kLampY + 7;
    // Beams from the lantern, fading with distance: the sky and the clouds they cross are
    // lifted along their own ramps, and a core of lamp light runs near the lantern.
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
                    c.flat(x, y, r.sky, t + 0.45 * strength);
                } else if (in(index, r.cloud)) {
                    c.flat(x, y, r.cloud, (index - r.cloud.first) / static_cast<double>(r.cloud.count - 1) + 0.3 * strength);
                }
                // A solid core of lamp light near the lantern, narrowing with distance.
                if (dist < 44 && strength * (1 - dist / 44) > 0.3) c.flat(x, y, r.glow, 0.15 + 0.5 * strength);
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
    draw_boat(c, r);
    draw_headland(c, r);
    draw_town(c, r);
    draw_logo(c, r);
}

} // namespace picturegen
