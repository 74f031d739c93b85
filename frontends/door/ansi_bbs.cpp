#include "frontends/door/ansi_bbs.hpp"

#include "frontends/terminal/screen_writer.hpp"

namespace frontends::door {
namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kFullBlock = 0xDB;
// A gap of unchanged cells up to this long is cheaper to rewrite than to jump (ESC [ C is
// three bytes, ESC [ n C four).
constexpr int kMaxRewriteGap = 3;

void append_int(std::string& out, int v) { out += std::to_string(v); }

} // namespace

std::uint8_t sendable(std::uint8_t ch) {
    switch (ch) {
    case 0x00: case 0xFF: return kBlank;
    case 0x07: return 0xF9;  // bullet: the small centred dot
    case 0x08: return 0xFE;  // inverse bullet: the small square
    case 0x09: return 'o';   // circle
    case 0x0A: return 0xFE;  // inverse circle
    case 0x0C: return '+';   // female sign
    case 0x0D: return 0x0E;  // note: the double note
    case 0x1A: return 0x10;  // right arrow: the right-pointing triangle (1Ah ends a file for ANSI viewers)
    case 0x1B: return 0x11;  // left arrow: the left-pointing triangle
    case 0x7F: return '^';   // house
    default: return ch;
    }
}

int ansi_colour(int pc_colour) {
    static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsi[pc_colour & 7];
}

void AnsiBbsWriter::set_bright_backgrounds(bool on) {
    if (on == bright_bg_) return;
    bright_bg_ = on;
    known_ = false;
}

void AnsiBbsWriter::forget_row(int row) {
    for (int col = 0; col < kCols; ++col) unknown_[static_cast<std::size_t>(row * kCols + col)] = true;
    cur_col_ = cur_row_ = -1;
    pen_known_ = false;
}

BbsCell AnsiBbsWriter::normalised(BbsCell c) const {
    c.ch = sendable(c.ch);
    c.fg &= 15;
    c.bg = bright_bg_ ? c.bg & 15 : c.bg & 7;
    if (c.ch == kBlank) c.fg = c.bg;
    if (c.ch == kFullBlock) c.bg = c.fg;
    return c;
}

bool AnsiBbsWriter::pen_draws(const BbsCell& c) const {
    if (!pen_known_) return false;
    return (c.ch == kBlank || pen_fg_ == c.fg) && (c.ch == kFullBlock || pen_bg_ == c.bg);
}

void AnsiBbsWriter::clear(std::string& out) {
    out += "\x1b[0m\x1b[2J\x1b[H";
    const BbsCell blank = normalised(BbsCell{kBlank, 0, 0});
    shown_.cells.fill(blank);
    unknown_.fill(false);
    pen_known_ = true;
    pen_fg_ = 7;
    pen_bg_ = 0;
    cur_col_ = cur_row_ = 0;
    known_ = true;
}

void AnsiBbsWriter::set_pen(const BbsCell& c, std::string& out) {
    const bool fg_free = c.ch == kBlank;
    const bool bg_free = c.ch == kFullBlock;
    // Bright foreground (SGR 1) and bright background (SGR 5) are only undone by SGR 0.
    const bool reset = !pen_known_ || (!fg_free && pen_fg_ >= 8 && c.fg < 8) || (!bg_free && pen_bg_ >= 8 && c.bg < 8);
    const std::uint8_t cf = reset ? 7 : pen_fg_;
    const std::uint8_t cb = reset ? 0 : pen_bg_;
    const std::uint8_t tf = fg_free ? cf : c.fg;
    const std::uint8_t tb = bg_free ? cb : c.bg;
    if (!reset && tf == cf && tb == cb) return;
    std::string p = reset ? "0" : "";
    const auto add = [&p](int v) {
        if (!p.empty()) p += ';';
        append_int(p, v);
    };
    if (tf >= 8 && cf < 8) add(1);
    if (tb >= 8 && cb < 8) add(5);
    if ((tf & 7) != (cf & 7)) add(30 + ansi_colour(tf));
    if ((tb & 7) != (cb & 7)) add(40 + ansi_colour(tb));
    out += "\x1b[" + p + "m";
    pen_fg_ = tf;
    pen_bg_ = tb;
    pen_known_ = true;
}

void AnsiBbsWriter::move_to(int col, int row, std::string& out) {
    if (cur_row_ == row && cur_col_ == col) return;
    if (cur_row_ == row && cur_col_ >= 0 && col > cur_col_) {
        const int gap = col - cur_col_;
        bool rewrite = gap <= kMaxRewriteGap;
        for (int x = cur_col_; rewrite && x < col; ++x) {
            const auto i = static_cast<std::size_t>(row * kCols + x);
            rewrite = !unknown_[i] && pen_draws(shown_.cells[i]);
        }
        if (rewrite) {
            for (int x = cur_col_; x < col; ++x) out += static_cast<char>(shown_.at(x, row).ch);
        } else {
            term::append_cursor_forward(out, gap);
        }
    } else if (cur_row_ >= 0 && row == cur_row_ + 1 && col == 0) {
        out += "\r\n";  // never on the last row: the cursor moves down without scrolling
    } else {
        term::append_cursor_position(out, col, row);
    }
    cur_col_ = col;
    cur_row_ = row;
}

void AnsiBbsWriter::update(const BbsScreen& next, std::string& out) {
    if (!known_) clear(out);
    // A screen gone black (the end of a fade, a cleared page) is one erase away.
    const BbsCell black = normalised(BbsCell{kBlank, 0, 0});
    bool next_black = true;
    bool shown_black = true;
    for (std::size_t i = 0; i < next.cells.size(); ++i) {
        next_black = next_black && normalised(next.cells[i]) == black;
        shown_black = shown_black && !unknown_[i] && shown_.cells[i] == black;
    }
    if (next_black && !shown_black) clear(out);
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            const auto i = static_cast<std::size_t>(row * kCols + col);
            const BbsCell c = normalised(next.cells[i]);
            if (!unknown_[i] && c == shown_.cells[i]) continue;
            move_to(col, row, out);
            set_pen(c, out);
            out += static_cast<char>(c.ch);
            shown_.cells[i] = c;
            unknown_[i] = false;
            // Past the last column terminals differ (a pending wrap or the next row).
            if (++cur_col_ >= kCols) cur_col_ = cur_row_ = -1;
        }
    }
    if (next.cursor_visible) {
        move_to(next.cursor_col, next.cursor_row, out);
        if (!cursor_known_ || !cursor_shown_) out += "\x1b[?25h";
        cursor_shown_ = true;
        cursor_known_ = true;
    } else if (!cursor_known_ || cursor_shown_) {
        out += "\x1b[?25l";
        cursor_shown_ = false;
        cursor_known_ = true;
    }
}

} // namespace frontends::door
