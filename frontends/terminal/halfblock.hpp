#pragma once
// A picture scaled into half-block cells: each cell shows two pixels, the upper one as the
// foreground of an upper half block and the lower one as its background. Pixels of the
// half-block grid are about square, so a 4:3 picture keeps its shape; it is centred, the
// rest is black. Each pixel is the average of the source area it covers.
#include <cstdint>
#include <vector>

#include "frontends/terminal/screen.hpp"

namespace frontends::term {

struct Picture {
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;  // 0x00RRGGBB, row by row
};

struct Placement {
    int left_col = 0;
    int top_row = 0;
    int width_px = 0;   // columns of cells used
    int height_px = 0;  // half-cells used (even)
};

// Where a picture shown at 4:3 goes in a terminal of cols x rows cells.
Placement place_4x3(int cols, int rows);

class HalfBlockScaler {
public:
    // Fills out (cols x rows, resized when needed) with the picture at placement p.
    void scale(const Picture& src, int cols, int rows, Screen& out);

private:
    void prepare(const Picture& src, const Placement& p);

    int src_w_ = 0, src_h_ = 0;
    Placement placed_{};
    std::vector<int> x_bound_;  // source column where each output column starts; one extra
    std::vector<int> y_bound_;
    std::vector<std::uint32_t> sums_;  // r, g, b per output column for one output row
    std::vector<std::uint32_t> row_px_;  // averaged pixels of two output rows
};

} // namespace frontends::term
