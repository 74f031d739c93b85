#pragma once
// The sharp scaler of the window front end in software: a whole-factor nearest-neighbour
// enlargement followed by a bilinear stretch, done in one pass from weight tables.
// Only rows whose source rows changed are redone, so a blinking cursor costs two rows.
#include <cstdint>
#include <vector>

#include "frontends/sdl/scaling.hpp"

namespace frontends::sdl {

class SharpScaler {
public:
    // Scales src (src_w x src_h, 0x00RRGGBB) into out (out_w x out_h) at plan.picture,
    // the rest black. changed marks the source rows that differ from the previous call's
    // source (null: any may): with the same sizes as then, only the output rows they feed
    // are rewritten. Returns the rewritten rows as [first, last) bands.
    struct Band {
        int first = 0, last = 0;
    };
    std::vector<Band> scale(const std::vector<std::uint32_t>& src, const std::vector<bool>* changed, int src_w,
                            int src_h, const ScalePlan& plan, std::vector<std::uint32_t>& out, int out_w,
                            int out_h);
    // Forget the previous picture: the next call redoes everything.
    void invalidate() { valid_ = false; }

private:
    struct Tap {
        int a = 0, b = 0;        // source indices
        std::uint32_t w = 0;     // weight of b, 0..256
    };
    void build_taps(const ScalePlan& plan, int src_w, int src_h, int out_w, int out_h);
    void scale_row(const std::uint32_t* src, std::uint32_t* dst) const;

    std::vector<Tap> x_taps_, y_taps_;
    bool valid_ = false;  // out holds the scaled previous source
    std::vector<std::uint32_t> row_a_, row_b_;
    int src_w_ = 0, src_h_ = 0, out_w_ = 0, out_h_ = 0;
    Rect picture_{};
};

} // namespace frontends::sdl
