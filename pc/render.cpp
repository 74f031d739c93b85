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
template <class Picture>
bool resize(Picture& out, int width, int height) {
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const bool kept = out.width == width && out.height == height && out.pixels.size() == size;
    out.width = width;
    out.height = height;
    out.pixels.resize(size);
    return kept;
}

// Writes scan lines [first_line, last_line) of mode 13h; pixel(index) is what a pixel holds.
template <class Picture, class Pixel>
void draw_mode13(const Machine& m, Picture& out, int first_line, int last_line, Pixel pixel) {
    if (!resize(out, kGraphicsWidth, kScanLines)) {
        first_line = 0;
        last_line = kScanLines;
    }
    std::uint8_t indices[kGraphicsWidth];
    for (int line = std::max(first_line, 0); line < std::min(last_line, kScanLines); ++line) {
        graphics_scan_line(m, line, indices);
        auto* dst = out.pixels.data() + static_cast<std::size_t>(line) * kGraphicsWidth;
        for (int x = 0; x < kGraphicsWidth; ++x) dst[x] = pixel(indices[x]);
    }
}

// Writes the text rows that scan lines [first_line, last_line) cross; colour(text colour)
// is what a pixel of that colour holds.
template <class Picture, class Colour>
void draw_text(const Machine& m, Picture& out, int first_line, int last_line, Colour colour) {
    if (!resize(out, kTextColumns * kCellWidth, kTextRows * kCellScanLines)) {
        first_line = 0;
        last_line = kTextRows * kCellScanLines;
    }
    TextPage page;
    text_page(m, page);
    const TextCursor& cursor = page.cursor;

    const int first_row = std::max(first_line, 0) / kCellScanLines;
    const int last_row = std::min((last_line + kCellScanLines - 1) / kCellScanLines, kTextRows);
    for (int row = first_row; row < last_row; ++row) {
        for (int col = 0; col < kTextColumns; ++col) {
            const TextCell& cell = page.at(col, row);
            const auto fg = colour(cell.fg);
            const auto bg = colour(cell.bg);
            const bool line_graphics = cell.ch >= 0xC0 && cell.ch <= 0xDF;
            const std::uint8_t* glyph = font8x16(cell.ch);
            const bool cursor_here = cursor.phase_on && cursor.col == col && cursor.row == row;

            for (int y = 0; y < kCellScanLines; ++y) {
                auto* dst = out.pixels.data() + static_cast<std::size_t>(row * kCellScanLines + y) * out.width +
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
        const auto colours = palette_rgb(m);
        draw_mode13(m, out, first_line, last_line, [&](std::uint8_t i) { return colours[i]; });
    } else {
        const auto colours = text_colours(m);
        draw_text(m, out, first_line, last_line, [&](std::uint8_t c) { return colours[c]; });
    }
}

void render_indexed(const Machine& m, IndexedImage& out) { render_indexed_lines(m, out, 0, kScanLines); }

void render_indexed_lines(const Machine& m, IndexedImage& out, int first_line, int last_line) {
    const auto same = [](std::uint8_t i) { return i; };
    if (graphics_mode(m)) {
        out.colours = palette_rgb(m);
        draw_mode13(m, out, first_line, last_line, same);
    } else {
        const auto colours = text_colours(m);
        out.colours.fill(0);
        std::copy(colours.begin(), colours.end(), out.colours.begin());
        draw_text(m, out, first_line, last_line, same);
    }
}

void expand(const IndexedImage& in, Image& out) {
    out.width = in.width;
    out.height = in.height;
    out.pixels.resize(in.pixels.size());
    for (std::size_t i = 0; i < in.pixels.size(); ++i) out.pixels[i] = in.colours[in.pixels[i]];
}

} // namespace pc
