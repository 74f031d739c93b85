/*
 * Fills a terminal Screen from the machine's text page: it resizes the screen if needed, maps each
 * cell's attribute indices through the machine's colour table, and copies the hardware cursor's
 * position, its visibility and a shape judged from its scan lines.
 */
#include "frontends/terminal/text_frame.hpp"

#include "pc/machine.hpp"

namespace frontends::term {

void text_screen(const pc::Machine& m, Screen& out, bool blink_phase_matters) {
    if (out.cols != kTextCols || out.rows != kTextRows) out.resize(kTextCols, kTextRows);
    const auto colours = pc::text_colours(m);
    pc::TextPage page;
    pc::text_page(m, page);
    for (int row = 0; row < kTextRows; ++row) {
        for (int col = 0; col < kTextCols; ++col) {
            const pc::TextCell& c = page.at(col, row);
            const std::uint32_t fg = colours[c.fg];
            const std::uint32_t bg = colours[c.bg];
            const bool hidden = blink_phase_matters && c.blink_hidden;
            // A blinking cell in its hidden phase shows as a blank in its background colour.
            out.at(col, row) = hidden ? Cell{' ', bg, bg} : Cell{c.ch, fg, bg};
        }
    }
    const pc::TextCursor& cursor = page.cursor;
    out.cursor_visible = cursor.enabled;
    out.cursor_col = cursor.col;
    out.cursor_row = cursor.row;
    // A cursor of four scan lines or more reads as a block; the usual two as an underline.
    out.cursor_style = cursor.end_line - cursor.start_line >= 3 ? CursorStyle::Block : CursorStyle::Underline;
}

} // namespace frontends::term
