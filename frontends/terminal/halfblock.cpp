/*
 * Fits a picture into a terminal of cols × rows cells at 4:3 and fills a Screen with
 * upper-half-block cells of averaged pixels. scale() gets the placement from place_4x3, lets
 * prepare() rebuild the per-axis source bounds only when sizes change, then sums the source block
 * under each output pixel row by row. Even output rows go in the first half of row_px_ and odd
 * rows in the second; after each odd row one row of cells is written, upper pixel as foreground,
 * lower as background.
 */
#include "frontends/terminal/halfblock.hpp"

#include <algorithm>

namespace frontends::term {

Placement place_4x3(int cols, int rows) {
    Placement p;
    // Height in half-cells, two per row; width is 4/3 of it, rounded. If too wide, width becomes
    // cols and height follows, rounded down to even so whole cells are filled. 80×24 gives 64×48
    // at column 8, row 0; 40×24 gives 40×30 at column 0, row 4.
    int h = 2 * rows;
    int w = (h * 4 + 1) / 3;
    if (w > cols) {
        w = cols;
        h = (w * 3 / 4) & ~1;
    }
    p.width_px = std::max(w, 1);
    p.height_px = std::max(h, 2);
    p.left_col = (cols - p.width_px) / 2;
    p.top_row = (rows - p.height_px / 2) / 2;
    return p;
}

void HalfBlockScaler::prepare(const Picture& src, const Placement& p) {
    // Only the sizes feed the bounds, so a change of left or top alone keeps them.
    if (src.width == src_w_ && src.height == src_h_ && p.width_px == placed_.width_px &&
        p.height_px == placed_.height_px)
        return;
    src_w_ = src.width;
    src_h_ = src.height;
    placed_ = p;
    auto bounds = [](int src_len, int dst_len) {
        std::vector<int> b(static_cast<std::size_t>(dst_len) + 1);
        // Each bound is the floor of i·src/dst, computed in 64 bits; the extra last entry is
        // src_len.
        for (int i = 0; i <= dst_len; ++i)
            b[static_cast<std::size_t>(i)] = static_cast<int>(static_cast<long long>(i) * src_len / dst_len);
        // An output pixel covers at least one source pixel, also when enlarging.
        for (int i = 0; i < dst_len; ++i) {
            auto& lo = b[static_cast<std::size_t>(i)];
            if (lo >= src_len) lo = src_len - 1;
        }
        return b;
    };
    x_bound_ = bounds(src.width, p.width_px);
    y_bound_ = bounds(src.height, p.height_px);
    sums_.assign(static_cast<std::size_t>(p.width_px) * 3, 0);
    row_px_.assign(static_cast<std::size_t>(p.width_px) * 2, 0);
}

void HalfBlockScaler::scale(const Picture& src, int cols, int rows, Screen& out) {
    if (out.cols != cols || out.rows != rows) out.resize(cols, rows);
    const Placement p = place_4x3(cols, rows);
    prepare(src, p);
    std::fill(out.cells.begin(), out.cells.end(), Cell{' ', 0, 0});
    out.cursor_visible = false;
    const auto w = static_cast<std::size_t>(p.width_px);
    for (int oy = 0; oy < p.height_px; ++oy) {
        std::fill(sums_.begin(), sums_.end(), 0u);
        const int y0 = y_bound_[static_cast<std::size_t>(oy)];
        // A row or column that starts where the next one does, as when enlarging (320 to 640 gives
        // bounds 0,0,1,1,…), still takes its one source pixel.
        const int y1 = std::max(y_bound_[static_cast<std::size_t>(oy) + 1], y0 + 1);
        for (int y = y0; y < y1; ++y) {
            const std::uint32_t* line = src.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(src.width);
            for (std::size_t ox = 0; ox < w; ++ox) {
                const int x0 = x_bound_[ox];
                const int x1 = std::max(x_bound_[ox + 1], x0 + 1);
                std::uint32_t r = 0, g = 0, b = 0;
                for (int x = x0; x < x1; ++x) {
                    const std::uint32_t px = line[x];
                    r += (px >> 16) & 0xFF;
                    g += (px >> 8) & 0xFF;
                    b += px & 0xFF;
                }
                sums_[ox * 3] += r;
                sums_[ox * 3 + 1] += g;
                sums_[ox * 3 + 2] += b;
            }
        }
        std::uint32_t* dst = row_px_.data() + static_cast<std::size_t>(oy & 1) * w;
        for (std::size_t ox = 0; ox < w; ++ox) {
            const int x0 = x_bound_[ox];
            const auto n = static_cast<std::uint32_t>((std::max(x_bound_[ox + 1], x0 + 1) - x0) * (y1 - y0));
            // Rounded average: a sum of 46 over n = 4 pixels gives (46 + 2) / 4 = 12.
            auto avg = [&](std::size_t i) { return (sums_[i] + n / 2) / n; };
            dst[ox] = avg(ox * 3) << 16 | avg(ox * 3 + 1) << 8 | avg(ox * 3 + 2);
        }
        if (oy & 1) {
            const int row = p.top_row + oy / 2;
            for (std::size_t ox = 0; ox < w; ++ox)
                out.at(p.left_col + static_cast<int>(ox), row) = Cell{kUpperHalf, row_px_[ox], row_px_[w + ox]};
        }
    }
}

} // namespace frontends::term
