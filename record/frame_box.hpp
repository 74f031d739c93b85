#pragma once
// The rectangle of a picture that changed since the frame before: what GIF and APNG frames
// after the first hold.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace record {

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1)
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The smallest rectangle holding every pixel where a and b differ (empty when none does).
inline Box changed(const std::uint32_t* a, const std::uint32_t* b, int width, int height) {
    const auto row = [width](const std::uint32_t* p, int y) { return p + static_cast<std::size_t>(y) * width; };
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    int y0 = 0;
    while (y0 < height && std::memcmp(row(a, y0), row(b, y0), row_bytes) == 0) ++y0;
    if (y0 == height) return {};
    int y1 = height;
    while (std::memcmp(row(a, y1 - 1), row(b, y1 - 1), row_bytes) == 0) --y1;
    int x0 = width, x1 = 0;
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* ra = row(a, y);
        const std::uint32_t* rb = row(b, y);
        int l = 0;
        while (l < x0 && ra[l] == rb[l]) ++l;
        x0 = l;
        int r = width;
        while (r > x1 && ra[r - 1] == rb[r - 1]) --r;
        x1 = r;
    }
    return {x0, y0, x1, y1};
}

} // namespace record
