/*
 * Scales a 0x00RRGGBB picture in software from precomputed weight tables. build_taps gives each
 * output column and each output row two source indices and a weight, and scale rebuilds those
 * tables only when sizes or placement change. Each output row blends two horizontally scaled
 * source rows, which are cached so that neighbouring output rows reading the same source rows
 * scale them once. Output rows whose source rows did not change are skipped, and the rows written
 * come back as bands.
 */
#include "frontends/sdl/scaler.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace frontends::sdl {
namespace {

// Mixes a toward b by w/256. Red and blue share one multiply, since the 0xFF00FF mask leaves 8
// spare bits above each. For example, w=128 with a=0x000000 and b=0xFF00FF gives 0x7F007F. The top
// byte of the result is always 0.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    if (w == 0 || a == b) return a;
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((a & 0xFF00FF) * iw + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    const std::uint32_t g = (((a & 0x00FF00) * iw + (b & 0x00FF00) * w) >> 8) & 0x00FF00;
    return rb | g;
}

} // namespace

void SharpScaler::build_taps(const ScalePlan& plan, int src_w, int src_h, int out_w, int out_h) {
    // For output position i of n: the two source indices and the weight of the second, a
    // bilinear sample of the source enlarged by a whole factor to `prescaled` positions.
    auto taps = [](int n, int source, int factor) {
        // A negative picture size gives an empty table instead of a negative length.
        std::vector<Tap> t(static_cast<std::size_t>(std::max(n, 0)));
        const int prescaled = source * factor;
        for (int i = 0; i < n; ++i) {
            // Worked case: 320 source pixels doubled to 640 and stretched to 960. Output column 2
            // gives u≈1.167, so prescaled pixels 1 and 2 are mixed. Those belong to source pixels
            // 0 and 1, which gives weight lround(0.167*256)=43 for source 1.
            const double u = (i + 0.5) * prescaled / n - 0.5;
            int i0 = static_cast<int>(std::floor(u));
            double f = u - i0;
            if (i0 < 0) {
                i0 = 0;
                f = 0;
            }
            // At the right edge the neighbour would lie past the end, so it repeats the last
            // prescaled pixel.
            const int i1 = std::min(i0 + 1, prescaled - 1);
            i0 = std::min(i0, prescaled - 1);
            Tap& tap = t[static_cast<std::size_t>(i)];
            tap.a = i0 / factor;
            tap.b = i1 / factor;
            // Two prescaled pixels inside one factor block come from the same source pixel, so no
            // blending happens there; this keeps the enlargement sharp.
            tap.w = tap.a == tap.b ? 0 : static_cast<std::uint32_t>(std::lround(f * 256));
            // A fraction that rounds up to a full 256 means b alone; it becomes the single tap
            // below.
            if (tap.w == 256) tap.a = tap.b;
            if (tap.w == 0 || tap.w == 256) {
                tap.b = tap.a;  // one source pixel: a change of its neighbour does not matter
                tap.w = 0;
            }
        }
        return t;
    };
    x_taps_ = taps(plan.picture.w, src_w, plan.factor_x);
    y_taps_ = taps(plan.picture.h, src_h, plan.factor_y);
    src_w_ = src_w;
    src_h_ = src_h;
    out_w_ = out_w;
    out_h_ = out_h;
    picture_ = plan.picture;
    row_a_.resize(x_taps_.size());
    row_b_.resize(x_taps_.size());
}

void SharpScaler::scale_row(const std::uint32_t* src, std::uint32_t* dst) const {
    for (std::size_t x = 0; x < x_taps_.size(); ++x) {
        const Tap& t = x_taps_[x];
        dst[x] = blend(src[t.a], src[t.b], t.w);
    }
}

std::vector<SharpScaler::Band> SharpScaler::scale(const std::vector<std::uint32_t>& src,
                                                  const std::vector<bool>* changed_rows, int src_w, int src_h,
                                                  const ScalePlan& plan, std::vector<std::uint32_t>& out, int out_w,
                                                  int out_h) {
    std::vector<Band> bands;
    // The out.size() check also catches a buffer the caller replaced or resized, which forces the
    // tables and the output to be rebuilt.
    const bool same_geometry = src_w == src_w_ && src_h == src_h_ && out_w == out_w_ && out_h == out_h_ &&
                               plan.picture == picture_ && out.size() == static_cast<std::size_t>(out_w) * out_h;
    if (!same_geometry) {
        build_taps(plan, src_w, src_h, out_w, out_h);
        out.assign(static_cast<std::size_t>(out_w) * out_h, 0);
        valid_ = false;
    }
    // Without a change list of exactly src_h entries, nothing about the previous output can be
    // trusted.
    if (!changed_rows || changed_rows->size() != static_cast<std::size_t>(src_h)) valid_ = false;
    if (!valid_) bands.push_back(Band{0, out_h});
    const std::vector<bool> all(static_cast<std::size_t>(src_h), true);
    const std::vector<bool>& changed = valid_ ? *changed_rows : all;
    valid_ = true;

    // Clip the picture to the output (a window smaller than the integer picture).
    const int x0 = std::max(0, -picture_.x);
    // In integer mode picture_.x can be negative. For example, a 1440-wide picture at x=-80 in a
    // 1280 window gives x0=80 and x1=1360, so out columns 0..1279 are written.
    const int x1 = std::min(picture_.w, out_w - picture_.x);
    int cached_a = -1, cached_b = -1;
    for (int py = 0; py < picture_.h; ++py) {
        const int oy = picture_.y + py;
        if (oy < 0 || oy >= out_h || x1 <= x0) continue;
        const Tap& t = y_taps_[static_cast<std::size_t>(py)];
        // Skips an output row when neither of the source rows feeding it changed; its old pixels
        // in out stay correct.
        if (!changed[t.a] && !changed[t.b]) continue;
        if (cached_a != t.a) {
            scale_row(&src[static_cast<std::size_t>(t.a) * src_w], row_a_.data());
            cached_a = t.a;
        }
        std::uint32_t* dst = &out[static_cast<std::size_t>(oy) * out_w + picture_.x];
        if (t.w == 0) {
            std::memcpy(dst + x0, row_a_.data() + x0, static_cast<std::size_t>(x1 - x0) * 4);
        } else {
            if (cached_b != t.b) {
                scale_row(&src[static_cast<std::size_t>(t.b) * src_w], row_b_.data());
                cached_b = t.b;
            }
            for (int x = x0; x < x1; ++x) dst[x] = blend(row_a_[x], row_b_[x], t.w);
        }
        // Rows arrive in increasing oy, so a row touching the last band extends it. For example,
        // rows 10, 11 and 13 give the bands [10,12) and [13,14). The full band pushed for a redraw
        // absorbs every row.
        if (!bands.empty() && bands.back().last >= oy) {
            bands.back().last = std::max(bands.back().last, oy + 1);
        } else {
            bands.push_back(Band{oy, oy + 1});
        }
    }
    return bands;
}

} // namespace frontends::sdl
