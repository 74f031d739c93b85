#pragma once
// Keeps what the terminal shows and writes only what changes: each changed cell once, the
// cursor moved only where a run of changes is interrupted, one colour sequence per run of
// one colour (a blank needs no foreground, a solid block no background).
#include <string>

#include "frontends/terminal/screen.hpp"

namespace frontends::term {

// ANSI cursor moves in their shortest forms: forward by gap columns (CSI C, CSI n C), and to
// a cell counted from 0 (CSI H for the first cell, CSI row H in the first column, else
// CSI row;col H).
void append_cursor_forward(std::string& out, int gap);
void append_cursor_position(std::string& out, int col, int row);

class ScreenWriter {
public:
    // glyphs must outlive the writer.
    explicit ScreenWriter(const GlyphTable& glyphs) : glyphs_(glyphs) {}

    // Width of the terminal: a character written in its last column leaves the cursor
    // where the next write cannot be predicted.
    void set_terminal_columns(int cols) { term_cols_ = cols; }
    // The terminal's content is unknown (start, resize, resume): the next update clears
    // the terminal and paints every cell.
    void forget() { known_ = false; }
    // Appends to out the bytes that turn what is shown into next.
    void update(const Screen& next, std::string& out);
    // The colour sequences now in effect are unknown (someone else wrote to the terminal).
    void forget_pen() { fg_known_ = bg_known_ = false; }
    // Where the terminal's cursor stands is unknown (someone else moved it).
    void forget_position() { cur_col_ = cur_row_ = -1; }
    // True when update(next) will clear the terminal before it paints.
    bool will_clear(const Screen& next) const { return !known_ || shown_.cols != next.cols || shown_.rows != next.rows; }

private:
    Cell normalised(const Cell& c) const;
    void move_to(int col, int row, std::string& out);
    void set_pen(const Cell& c, std::string& out);
    bool pen_draws(const Cell& c) const;

    const GlyphTable& glyphs_;
    Screen shown_;
    bool known_ = false;
    int term_cols_ = 0;
    int cur_col_ = -1;  // terminal cursor, -1 when unknown
    int cur_row_ = -1;
    std::uint32_t pen_fg_ = 0;
    std::uint32_t pen_bg_ = 0;
    bool fg_known_ = false;
    bool bg_known_ = false;
    bool cursor_shown_ = false;
    bool style_known_ = false;
    CursorStyle style_ = CursorStyle::Underline;
};

} // namespace frontends::term
