/*
 * Turns each new Screen into the escape sequences that change the terminal from what was last
 * sent. shown_ keeps the cells as written, and the pen colours, cursor place and cursor state are
 * tracked too, so update() writes only differing cells and moves, recolours and shows the cursor
 * only when needed. Cells are normalised first so colours a glyph does not show never count as a
 * change.
 */
#include "frontends/terminal/screen_writer.hpp"

#include "frontends/keyboard/keyboard.hpp"

namespace frontends::term {
namespace {

// Marks shown cells after a clear: no table glyph has this number, so each such cell differs and
// is drawn, and move_to never rewrites it.
constexpr std::uint16_t kUnknownGlyph = 0xFFFF;
// Frames larger than this are wrapped in a synchronized update (DEC mode 2026), so that a
// terminal which knows it shows the frame whole; others ignore the mode.
constexpr std::size_t kSyncThresholdBytes = 2048;
// A gap of unchanged cells up to this long is cheaper to rewrite than to jump.
constexpr int kMaxRewriteGap = 3;

void append_int(std::string& out, int v) { out += std::to_string(v); }

void append_rgb(std::string& out, std::uint32_t rgb) {
    append_int(out, static_cast<int>((rgb >> 16) & 0xFF));
    out += ';';
    append_int(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    append_int(out, static_cast<int>(rgb & 0xFF));
}

} // namespace

std::string utf8(char32_t cp) { return keyboard::encode_utf8(cp); }

Cell ScreenWriter::normalised(const Cell& c) const {
    const Glyph& g = glyphs_[c.glyph];
    // A blank takes its background for both colours and a solid glyph its foreground, so a change
    // in a colour the glyph never shows compares equal and is not redrawn.
    if (g.blank) return {' ', c.bg, c.bg};
    if (g.solid) return {c.glyph, c.fg, c.fg};
    // A half block in one colour is a blank of that colour.
    if (c.glyph == kUpperHalf && c.fg == c.bg) return {' ', c.bg, c.bg};
    return c;
}

bool ScreenWriter::pen_draws(const Cell& c) const {
    const Glyph& g = glyphs_[c.glyph];
    // True when each colour the glyph shows is already the pen's, so writing the glyph needs no
    // colour change.
    return (g.blank || (fg_known_ && pen_fg_ == c.fg)) && (g.solid || (bg_known_ && pen_bg_ == c.bg));
}

void ScreenWriter::set_pen(const Cell& c, std::string& out) {
    const Glyph& g = glyphs_[c.glyph];
    const bool need_fg = !g.blank && !(fg_known_ && pen_fg_ == c.fg);
    const bool need_bg = !g.solid && !(bg_known_ && pen_bg_ == c.bg);
    if (!need_fg && !need_bg) return;
    out += "\x1b[";
    if (need_fg) {
        out += "38;2;";
        append_rgb(out, c.fg);
        pen_fg_ = c.fg;
        fg_known_ = true;
    }
    if (need_bg) {
        if (need_fg) out += ';';
        out += "48;2;";
        append_rgb(out, c.bg);
        pen_bg_ = c.bg;
        bg_known_ = true;
    }
    out += 'm';
}

void append_cursor_forward(std::string& out, int gap) {
    if (gap == 1) {
        out += "\x1b[C";
        return;
    }
    out += "\x1b[";
    append_int(out, gap);
    out += 'C';
}

void append_cursor_position(std::string& out, int col, int row) {
    if (row == 0 && col == 0) {
        out += "\x1b[H";
        return;
    }
    out += "\x1b[";
    append_int(out, row + 1);
    // The column is left out when it is 0, since a missing one counts as 1: row 4, column 0 gives
    // ESC [ 5 H.
    if (col > 0) {
        out += ';';
        append_int(out, col + 1);
    }
    out += 'H';
}

void ScreenWriter::move_to(int col, int row, std::string& out) {
    if (cur_row_ == row && cur_col_ == col) return;
    if (cur_row_ == row && cur_col_ >= 0 && col > cur_col_) {
        const int gap = col - cur_col_;
        bool rewrite = gap <= kMaxRewriteGap;
        std::size_t bytes = 0;
        for (int x = cur_col_; rewrite && x < col; ++x) {
            const Cell& c = shown_.at(x, row);
            rewrite = c.glyph != kUnknownGlyph && pen_draws(c);
            if (rewrite) bytes += glyphs_[c.glyph].utf8.size();
        }
        // Rewritten text must not be longer than the jump: ESC [ C is 3 bytes, ESC [ n C for a gap
        // of 2 or 3 is 4. Two ASCII cells (2 bytes) are rewritten; three box-drawing cells (9
        // bytes of UTF-8) are jumped.
        if (rewrite && bytes <= (gap == 1 ? 3u : 4u)) {
            for (int x = cur_col_; x < col; ++x) out += glyphs_[shown_.at(x, row).glyph].utf8;
        } else {
            append_cursor_forward(out, gap);
        }
    } else {
        append_cursor_position(out, col, row);
    }
    cur_col_ = col;
    cur_row_ = row;
}

void ScreenWriter::update(const Screen& next, std::string& out) {
    const std::size_t start = out.size();
    if (!known_ || shown_.cols != next.cols || shown_.rows != next.rows) {
        out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
        fg_known_ = bg_known_ = false;
        cur_col_ = cur_row_ = 0;
        shown_.resize(next.cols, next.rows);
        for (Cell& c : shown_.cells) c.glyph = kUnknownGlyph;
        cursor_shown_ = false;
        style_known_ = false;
        known_ = true;
    }
    bool drew = false;
    for (int row = 0; row < next.rows; ++row) {
        for (int col = 0; col < next.cols; ++col) {
            const Cell c = normalised(next.at(col, row));
            Cell& shown = shown_.at(col, row);
            if (c == shown) continue;
            move_to(col, row, out);
            set_pen(c, out);
            out += glyphs_[c.glyph].utf8;
            shown = c;
            drew = true;
            cur_col_ = col + 1;
            // After a glyph in the terminal's last column, where the cursor stands depends on how
            // the terminal wraps, so its place is marked unknown (-1) and the next move_to uses an
            // absolute position.
            if (term_cols_ > 0 && cur_col_ >= term_cols_) cur_col_ = cur_row_ = -1;
        }
    }
    // The wrapper covers the cells, including any clear, and is left out when no cell was drawn.
    if (drew && out.size() - start > kSyncThresholdBytes) {
        out.insert(start, "\x1b[?2026h");
        out += "\x1b[?2026l";
    }
    if (next.cursor_visible) {
        move_to(next.cursor_col, next.cursor_row, out);
        if (!style_known_ || style_ != next.cursor_style) {
            // DECSCUSR: 3 blinking underline, 1 blinking block, as a VGA cursor blinks.
            out += next.cursor_style == CursorStyle::Block ? "\x1b[1 q" : "\x1b[3 q";
            style_ = next.cursor_style;
            style_known_ = true;
        }
        if (!cursor_shown_) out += "\x1b[?25h";
        cursor_shown_ = true;
    } else if (cursor_shown_) {
        out += "\x1b[?25l";
        cursor_shown_ = false;
    }
}

} // namespace frontends::term
