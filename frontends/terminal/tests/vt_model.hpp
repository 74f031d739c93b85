/*
 * VtModel keeps a grid of cols by rows cells, a cursor and the current colours, and apply() walks
 * a byte string once from left to right. Plain bytes go through put(), one character per cell.
 * Each ESC must start a CSI sequence whose parameters go to params() and whose final byte picks a
 * case in csi(). A gtest assertion fails on anything the model does not handle, and apply() then
 * stops.
 */
#pragma once
// A small model of a terminal that understands exactly what the screen writer sends
// (cursor position and forward, truecolour SGR, clear, cursor visibility and shape), so
// that tests can check what a terminal would end up showing. Anything else fails the test.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "frontends/terminal/screen.hpp"

namespace frontends::term::testing {

struct VtCell {
    std::string text = " ";
    std::uint32_t fg = 0xAAAAAA;  // the terminal's default colours
    std::uint32_t bg = 0;
};

class VtModel {
public:
    VtModel(int cols, int rows) : cols_(cols), rows_(rows), cells_(static_cast<std::size_t>(cols * rows)) {}

    void apply(std::string_view s) {
        std::size_t i = 0;
        while (i < s.size()) {
            if (s[i] != '\x1b') {
                std::size_t len = 1;
                const auto b = static_cast<unsigned char>(s[i]);
                // The UTF-8 lead byte gives the character's length, so 0xE2 takes three bytes and
                // puts them into one cell.
                if (b >= 0xF0) len = 4; else if (b >= 0xE0) len = 3; else if (b >= 0xC0) len = 2;
                put(std::string(s.substr(i, len)));
                i += len;
                continue;
            }
            ASSERT_LT(i + 1, s.size());
            ASSERT_EQ(s[i + 1], '[') << "unexpected escape at " << i;
            std::size_t j = i + 2;
            while (j < s.size() && (s[j] < 0x40 || s[j] > 0x7E)) ++j;
            ASSERT_LT(j, s.size());
            // The final byte is the first one in 0x40–0x7E, so "\x1b[2;5H" gives parameters "2;5"
            // and the final byte 'H'.
            csi(std::string(s.substr(i + 2, j - i - 2)), s[j]);
            i = j + 1;
        }
    }

    const VtCell& at(int col, int row) const { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }
    bool cursor_visible = true;
    int col = 0, row = 0;
    std::string cursor_shape;

private:
    // Empty fields count as 0 and any byte that is not a digit is skipped: "38;2;1;2;3" gives
    // {38,2,1,2,3}, "?25" gives {25} and "" gives {0}.
    std::vector<int> params(const std::string& p) {
        std::vector<int> v;
        int n = 0;
        bool any = false;
        for (char c : p) {
            if (c == ';') { v.push_back(any ? n : 0); n = 0; any = false; }
            else if (c >= '0' && c <= '9') { n = n * 10 + (c - '0'); any = true; }
        }
        v.push_back(any ? n : 0);
        return v;
    }
    void put(const std::string& text) {
        ASSERT_LT(col, cols_) << "write past the right edge";
        ASSERT_LT(row, rows_);
        VtCell& c = cells_[static_cast<std::size_t>(row * cols_ + col)];
        c = {text, fg_, bg_};
        // The cursor stays on the last column, so the next character written there replaces the
        // one before it.
        if (col < cols_ - 1) ++col;  // no automatic wrap
    }
    void csi(const std::string& p, char f) {
        const auto v = params(p);
        switch (f) {
        // Positions are 1-based on the wire: "2;5H" gives row 1 and col 4, and a missing or zero
        // value means the first row or column.
        case 'H': row = std::max(v[0], 1) - 1; col = (v.size() > 1 ? std::max(v[1], 1) : 1) - 1; break;
        case 'C': col = std::min(cols_ - 1, col + std::max(v[0], 1)); break;
        // A clear fills every cell with the current colours, not with the defaults.
        case 'J': for (auto& c : cells_) c = {" ", fg_, bg_}; break;
        case 'q': cursor_shape = p; break;
        case 'h': case 'l':
            // Only ?25 changes state; ?2026 is accepted and has no effect.
            if (p == "?25") cursor_visible = f == 'h';
            else ASSERT_EQ(p, "?2026") << "mode " << p;
            break;
        case 'm':
            for (std::size_t k = 0; k < v.size(); ++k) {
                if (v[k] == 0) { fg_ = 0xAAAAAA; bg_ = 0; }
                else if ((v[k] == 38 || v[k] == 48) && k + 4 < v.size() + 0 && v[k + 1] == 2) {
                    // 48;2;16;32;48 gives bg 0x102030, and k then moves past the four bytes it
                    // used.
                    const std::uint32_t rgb = static_cast<std::uint32_t>(v[k + 2] << 16 | v[k + 3] << 8 | v[k + 4]);
                    (v[k] == 38 ? fg_ : bg_) = rgb;
                    k += 4;
                } else FAIL() << "SGR " << p;
            }
            break;
        default: FAIL() << "CSI " << p << f;
        }
    }

    int cols_, rows_;
    std::vector<VtCell> cells_;
    std::uint32_t fg_ = 0xAAAAAA, bg_ = 0;
};

} // namespace frontends::term::testing
