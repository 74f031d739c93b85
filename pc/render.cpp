// What the VGA sends to the monitor, one 400-line frame at a time, as pixels: mode 13h one
// row per scan line (320x400), text 9x16-dot cells (720x400) from the 8x16 font, the
// line-graphics characters C0h-DFh repeating their 8th dot column in the 9th. What the
// screen shows comes from pc/video.hpp.
#include "pc/render.hpp"

#include <algorithm>

#include "pc/machine.hpp"
#include "pc/video.hpp"

namespace pc {
namespace {

constexpr int kCellWidth = 9;

// Sizes out for the mode; false when it had to change (its old lines are no use then).
bool resize(Image& out, int width, int height) {
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const bool kept = out.width == width && out.height == height && out.pixels.size() == size;
    out.width = width;
    out.height = height;
    out.pixels.resize(size);
    return kept;
}

void render_mode13(const Machine& m, Image& out, int first_line, int last_line) {
    if (!resize(out, kGraphicsWidth, kScanLines)) {
        first_line = 0;
        last_line = kScanLines;
    }
    const auto colours = palette_rgb(m);
    std::uint8_t indices[kGraphicsWidth];
    for (int line = std::max(first_line, 0); line < std::min(last_line, kScanLines); ++line) {
        graphics_scan_line(m, line, indices);
        std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(line) * kGraphicsWidth;
        for (int x = 0; x < kGraphicsWidth; ++x) dst[x] = colours[indices[x]];
    }
}

void render_text(const Machine& m, Image& out, int first_line, int last_line) {
    if (!resize(out, kTextColumns * kCellWidth, kTextRows * kCellScanLines)) {
        first_line = 0;
        last_line = kTextRows * kCellScanLines;
    }
    const auto colours = text_colours(m);
    TextPage page;
    text_page(m, page);
    const TextCursor& cursor = page.cursor;

    const int first_row = std::max(first_line, 0) / kCellScanLines;
    const int last_row = std::min((last_line + kCellScanLines - 1) / kCellScanLines, kTextRows);
    for (int row = first_row; row < last_row; ++row) {
        for (int col = 0; col < kTextColumns; ++col) {
            const TextCell& cell = page.at(col, row);
            const std::uint32_t fg = colours[cell.fg];
            const std::uint32_t bg = colours[cell.bg];
            const bool line_graphics = cell.ch >= 0xC0 && cell.ch <= 0xDF;
            const std::uint8_t* glyph = font8x16(cell.ch);
            const bool cursor_here = cursor.phase_on && cursor.col == col && cursor.row == row;

            for (int y = 0; y < kCellScanLines; ++y) {
                std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(row * kCellScanLines + y) * out.width +
                                     col * kCellWidth;
                if (cursor_here && y >= cursor.start_line && y <= cursor.end_line) {
                    std::fill(dst, dst + kCellWidth, fg);
                    continue;
                }
                const unsigned bits = cell.blink_hidden ? 0u : glyph[y];
                for (int x = 0; x < 8; ++x) dst[x] = (bits >> (7 - x)) & 1 ? fg : bg;
                dst[8] = line_graphics && (bits & 1) ? fg : bg;
            }
        }
    }
}

} // namespace

void render(const Machine& m, Image& out) { render_lines(m, out, 0, kScanLines); }

void render_lines(const Machine& m, Image& out, int first_line, int last_line) {
    if (graphics_mode(m)) {
        render_mode13(m, out, first_line, last_line);
    } else {
        render_text(m, out, first_line, last_line);
    }
}

} // namespace pc
