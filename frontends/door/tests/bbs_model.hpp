/*
 * apply() walks the bytes once: plain bytes go to put(), which stamps them with the current SGR
 * state into cells_, and each CSI sequence's parameter text and final byte go to csi(), which
 * moves the cursor or changes that state. Only an unfinished sequence stops a call; every other
 * fault is recorded and parsing goes on, and problems_ keeps growing across calls. dump() gives
 * the cells in the screen dump's layout, so a test can compare the two byte for byte.
 */
#pragma once
// A small model of an ANSI-BBS terminal of 80x25 cells: code page 437 bytes drawn as they
// come (wrapping to the next row past the last column), CR, LF, and the sequences the door
// may send: cursor position (H), cursor forward (C), erase display (2J), SGR 0, 1, 5,
// 30-37, 40-47, cursor shown or hidden (?25h/l), bright backgrounds on and off (?33h/l) and
// the device attributes query (<c). Anything else is a fault, reported through problems().
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frontends::door::testing {

class BbsModel {
public:
    static constexpr int kCols = 80, kRows = 25;

    // Cursor and colour state carry over between calls, but a sequence split across two calls is
    // reported unfinished and the rest of the first call is dropped.
    void apply(std::string_view s) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (b == 0x1b) {
                // The lone ESC is skipped and the byte after it is handled as ordinary data.
                if (i + 1 >= s.size() || s[i + 1] != '[') {
                    problems_.push_back("ESC not followed by [ at " + std::to_string(i));
                    continue;
                }
                // Every byte up to the first one in 40h-7Eh is parameter text: "\x1b[1;31m" gives
                // p "1;31" and f 'm'.
                std::size_t j = i + 2;
                while (j < s.size() && (s[j] < 0x40 || s[j] > 0x7E)) ++j;
                if (j >= s.size()) {
                    problems_.push_back("unfinished sequence at " + std::to_string(i));
                    return;
                }
                csi(std::string(s.substr(i + 2, j - i - 2)), s[j]);
                // The loop's ++i then steps past the final byte.
                i = j;
            } else if (b == '\r') {
                // CR only returns to column 0 and LF only moves down, so a new line takes CR LF.
                col_ = 0;
            } else if (b == '\n') {
                // On the last row the cursor stays put.
                if (row_ < kRows - 1) ++row_;
                else problems_.push_back("a line feed on the last row would scroll");
            } else if (b == 0x00 || b == 0x07 || b == 0x08 || b == 0x09 || b == 0x0C || b == 0x1A || b == 0x7F) {
                // Only these seven bytes are refused; every other byte, 01h-1Fh and 80h-FFh
                // included, is drawn as a glyph.
                problems_.push_back("control byte " + std::to_string(b) + " sent as a character");
            } else {
                put(b);
            }
        }
    }

    // The screen as --dump-screen writes it: (character, attribute) x 2000.
    std::vector<std::uint8_t> dump() const {
        std::vector<std::uint8_t> out;
        for (const Cell& c : cells_) {
            out.push_back(c.ch);
            // Foreground in the low nibble, background in the high one: bold white on blue with
            // blink and bright backgrounds is fg 15, bg 9, attribute 9Fh.
            out.push_back(static_cast<std::uint8_t>(c.fg | (c.bg << 4)));
        }
        return out;
    }
    const std::vector<std::string>& problems() const { return problems_; }
    bool bright_backgrounds() const { return ice_; }
    bool cursor_visible() const { return cursor_visible_; }
    int col() const { return col_; }
    int row() const { return row_; }

private:
    struct Cell {
        // A fresh cell is a blank in colour 7 on 0.
        std::uint8_t ch = ' ', fg = 7, bg = 0;
    };

    static int pc_colour(int ansi) {
        // Reorders the ANSI colour number into the PC attribute number: SGR 31 gives pc_colour(1)
        // = 4, SGR 34 gives 1.
        static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        return kPc[ansi & 7];
    }
    void put(std::uint8_t ch) {
        // row_ reaches kRows after the last column of row 25 wraps, or after an off-screen H.
        if (row_ >= kRows) {
            problems_.push_back("a character below the last row would scroll");
            return;
        }
        Cell& c = cells_[static_cast<std::size_t>(row_ * kCols + col_)];
        c.ch = ch;
        c.fg = static_cast<std::uint8_t>(fg_ | (bold_ ? 8 : 0));
        // Bold sets the foreground's bit 3; blink sets the background's bit 3 only while bright
        // backgrounds are on.
        c.bg = static_cast<std::uint8_t>(bg_ | (blink_ && ice_ ? 8 : 0));
        if (blink_ && !ice_) problems_.push_back("blinking text sent without bright backgrounds");
        if (++col_ == kCols) {
            col_ = 0;
            ++row_;  // only a later character there is a fault
        }
    }
    // Empty fields count as 0, so "" gives {0}, ";5" gives {0,5} and "12;" gives {12,0}; the
    // result always has an element, which csi() relies on for v[0].
    std::vector<int> params(const std::string& p) {
        std::vector<int> v;
        int n = 0;
        bool any = false;
        for (const char c : p) {
            if (c == ';') {
                v.push_back(any ? n : 0);
                n = 0;
                any = false;
            } else if (c >= '0' && c <= '9') {
                n = n * 10 + (c - '0');
                any = true;
            } else {
                problems_.push_back("parameter byte '" + std::string(1, c) + "'");
            }
        }
        v.push_back(any ? n : 0);
        return v;
    }
    // These three are matched as whole strings first, so their '?' and '<' never reach params().
    void csi(const std::string& p, char f) {
        if (p == "?25" && (f == 'h' || f == 'l')) {
            cursor_visible_ = f == 'h';
            return;
        }
        if (p == "?33" && (f == 'h' || f == 'l')) {
            ice_ = f == 'h';
            return;
        }
        // The query has no effect; the model never answers it.
        if (p == "<" && f == 'c') return;
        const std::vector<int> v = params(p);
        switch (f) {
        case 'H':
            // Positions are 1-based and a missing or 0 value means 1: "5;10" puts the cursor at
            // row index 4, column index 9.
            row_ = std::max(v[0], 1) - 1;
            col_ = (v.size() > 1 ? std::max(v[1], 1) : 1) - 1;
            if (row_ >= kRows || col_ >= kCols) problems_.push_back("cursor position off the screen: " + p);
            break;
        case 'C':
            // A missing or 0 count moves one column, and the cursor never passes the last column.
            col_ = std::min(kCols - 1, col_ + std::max(v[0], 1));
            break;
        case 'J':
            if (v[0] != 2) problems_.push_back("erase " + p);
            // Any J parameter clears the screen; cells take the current background, bright bit
            // included, over colour 7.
            for (Cell& c : cells_) c = Cell{' ', 7, static_cast<std::uint8_t>(bg_ | (blink_ && ice_ ? 8 : 0))};
            break;
        case 'm':
            for (const int a : v) {
                // Parameters apply left to right, so "0;1;34" resets and then gives bold blue,
                // drawn as fg 9.
                if (a == 0) {
                    bold_ = blink_ = false;
                    fg_ = 7;
                    bg_ = 0;
                } else if (a == 1) {
                    bold_ = true;
                } else if (a == 5) {
                    blink_ = true;
                } else if (a >= 30 && a <= 37) {
                    fg_ = static_cast<std::uint8_t>(pc_colour(a - 30));
                } else if (a >= 40 && a <= 47) {
                    bg_ = static_cast<std::uint8_t>(pc_colour(a - 40));
                } else {
                    problems_.push_back("SGR " + std::to_string(a));
                }
            }
            break;
        default:
            problems_.push_back("sequence '" + p + f + "'");
        }
    }

    // Row-major: the cell of row r, column c is at r * 80 + c, both from 0.
    std::array<Cell, kCols * kRows> cells_{};
    int col_ = 0, row_ = 0;
    std::uint8_t fg_ = 7, bg_ = 0;
    bool bold_ = false, blink_ = false, ice_ = false, cursor_visible_ = true;
    std::vector<std::string> problems_;
};

} // namespace frontends::door::testing
