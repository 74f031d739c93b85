/*
 * Builds the named orders in which the 160 tiles of a 16 x 10 grid are visited, each tile numbered
 * row * 16 + column. tile_pattern returns the order for a name, or nothing for an unknown name.
 * tile_pattern_name finds the name of a given order by building each named pattern and comparing.
 * The spiral is stored as a list of straight runs that are expanded tile by tile.
 */
#include "tools/packer/tile_orders.hpp"

#include <algorithm>
#include <vector>

namespace packer {
namespace {

constexpr int kRows = 10, kColumns = 16;

// For example, row 4, column 5 gives 4 * 16 + 5 = 69.
std::uint8_t tile(int row, int column) { return static_cast<std::uint8_t>(row * kColumns + column); }

// Runs along a row (columns from -> to) or down/up a column (rows from -> to).
struct Run {
    // fixed is the row of a run along a row or the column of a run along a column; from and to are
    // both inclusive.
    bool along_row;
    int fixed, from, to;
};

// Clockwise from the middle of the 16 x 10 grid outwards; every run turns right, and the
// last run ends in the top-left corner.
constexpr Run kSpiral[] = {
    {true, 4, 5, 11}, {true, 5, 11, 4},  {true, 4, 4, 4},   {true, 3, 4, 12},  {false, 12, 4, 6},
    {true, 6, 11, 3}, {false, 3, 5, 2},  {true, 2, 4, 13},  {false, 13, 3, 7}, {true, 7, 12, 2},
    {false, 2, 6, 1}, {true, 1, 3, 14},  {false, 14, 2, 8}, {true, 8, 13, 1},  {false, 1, 7, 0},
    {true, 0, 2, 15}, {false, 15, 1, 9}, {true, 9, 14, 0},  {false, 0, 8, 0},
};

TileOrder spiral() {
    std::vector<std::uint8_t> order;
    for (const Run& run : kSpiral) {
        // Runs go either way: {true, 5, 11, 4} steps by -1 from column 11 to 4, and a run with
        // from == to, such as {true, 4, 4, 4}, yields one tile.
        const int step = run.to >= run.from ? 1 : -1;
        for (int i = run.from;; i += step) {
            order.push_back(run.along_row ? tile(run.fixed, i) : tile(i, run.fixed));
            if (i == run.to) break;
        }
    }
    TileOrder out{};
    // The 19 runs expand to exactly 160 tiles (7 + 8 + 1 + 9 + ... + 15 + 9), so the copy takes
    // the whole list.
    std::copy_n(order.begin(), out.size(), out.begin());
    return out;
}

} // namespace

std::optional<TileOrder> tile_pattern(const std::string& name) {
    TileOrder out{};
    std::size_t n = 0;
    // "zero" leaves every entry at tile 0.
    if (name == "zero") return out;
    if (name == "rows") {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) out[n++] = tile(r, c);
        return out;
    }
    if (name == "columns") {
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r) out[n++] = tile(r, c);
        return out;
    }
    if (name == "diagonal") {
        // Walks the anti-diagonals where row + column = sum, from 0 to 24, with rows ascending
        // within each, so each of the 160 tiles is placed once.
        for (int sum = 0; sum < kRows + kColumns - 1; ++sum)
            for (int r = 0; r < kRows; ++r)
                if (sum - r >= 0 && sum - r < kColumns) out[n++] = tile(r, sum - r);
        return out;
    }
    if (name == "spiral") return spiral();
    if (name == "spiral-reverse") {
        out = spiral();
        std::reverse(out.begin(), out.end());
        return out;
    }
    return std::nullopt;
}

std::optional<std::string> tile_pattern_name(const TileOrder& order) {
    // Names are tried in this order, so the first name that produces the order wins; each call
    // builds up to six patterns.
    for (const char* name : {"zero", "rows", "columns", "diagonal", "spiral", "spiral-reverse"})
        if (tile_pattern(name) == order) return name;
    return std::nullopt;
}

} // namespace packer
