/*
 * Chooses where and how large the picture lands in the window. plan_scale takes a 4:3 target or
 * the whole window and derives the whole-number enlargement that fits into it. In integer mode
 * that enlargement is centred instead of being stretched onto the target. default_window_size
 * picks the size to open with.
 */
#include "frontends/sdl/scaling.hpp"

#include <algorithm>

namespace frontends::sdl {

namespace {
constexpr int kScanLines = 400;
}

bool parse_scale_mode(std::string_view name, ScaleMode& out) {
    if (name == "aspect") out = ScaleMode::Aspect;
    else if (name == "integer") out = ScaleMode::Integer;
    else if (name == "stretch") out = ScaleMode::Stretch;
    else return false;
    return true;
}

bool ScalePlan::needs_stretch() const {
    return picture.w != source_w * factor_x || picture.h != source_h * factor_y;
}

Rect fit_4_3(int w, int h) {
    Rect r;
    // Wider than 4:3 means full height with the width rounded to nearest. For example, 1920x1080
    // gives 1440x1080 at x=240.
    if (w * 3 >= h * 4) {
        r.h = h;
        r.w = (h * 4 + 1) / 3;
    } else {
        r.w = w;
        r.h = (w * 3 + 2) / 4;
    }
    // Rounding can overshoot by one pixel, so the result is clamped to the area.
    r.w = std::min(r.w, w);
    r.h = std::min(r.h, h);
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

ScalePlan plan_scale(ScaleMode mode, int source_w, int source_h, int window_w, int window_h) {
    ScalePlan p;
    // Clamping sizes to at least 1 keeps the divisions below from dividing by zero.
    p.source_w = std::max(source_w, 1);
    p.source_h = std::max(source_h, 1);
    window_w = std::max(window_w, 1);
    window_h = std::max(window_h, 1);
    const Rect target = mode == ScaleMode::Stretch ? Rect{0, 0, window_w, window_h} : fit_4_3(window_w, window_h);
    // For example, 720x400 into a 1440x1080 target gives factors 2 and 2. Integer mode then
    // centres 1440x800, and the other modes stretch it onto the target.
    p.factor_x = std::max(1, target.w / p.source_w);
    p.factor_y = std::max(1, target.h / p.source_h);
    if (mode == ScaleMode::Integer) {
        const int w = p.source_w * p.factor_x;
        const int h = p.source_h * p.factor_y;
        p.picture = Rect{(window_w - w) / 2, (window_h - h) / 2, w, h};
    } else {
        p.picture = target;
    }
    return p;
}

Size default_window_size(int usable_w, int usable_h) {
    const int max_w = usable_w * 9 / 10;
    const int max_h = usable_h * 9 / 10;
    // k=4, 3, 2 try heights of 1600, 1200 and 800. A usable 1920x1080 allows up to 1728x972, so
    // only k=2 fits and the result is 1067x800.
    for (int k = 4; k >= 2; --k) {
        const int h = kScanLines * k;
        const int w = (h * 4 + 1) / 3;
        if (w <= max_w && h <= max_h) return Size{w, h};
    }
    // The 320x240 floor keeps a tiny or unknown display from giving a degenerate window.
    const Rect r = fit_4_3(std::max(max_w, 320), std::max(max_h, 240));
    return Size{r.w, r.h};
}

} // namespace frontends::sdl
