// What the VGA sends to the monitor, one 400-line frame at a time.
//
// Mode 13h: 320x200 pixels, each pixel row scanned twice (400 scan lines). The CRTC
//   runs in doubleword mode under chain-4, so its start address counts units of four
//   bytes of the linear frame buffer. Scan lines above the line compare show memory from
//   the start address, the scan lines from the line compare down show memory from 0.
//   Addresses past the 64 KiB window show colour 0: start address 7FFFh blanks the
//   region above the split, which is what split-screen slides rely on.
// Text modes: 80x25 cells of 9x16 dots from B800h, two bytes a cell (character,
//   attribute); the line-graphics characters C0h-DFh repeat their 8th dot column in
//   the 9th. Blinking text toggles every 16 frames, the cursor every 8.
#include "pc/render.hpp"

#include <algorithm>

#include "pc/machine.hpp"
#include "pc/vga.hpp"

namespace pc {
namespace {

constexpr int kScanLines = 400;
constexpr int kGraphicsWidth = 320;
constexpr std::uint32_t kGraphicsWindowBytes = 0x10000;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr std::uint32_t kTextWindowBytes = 0x8000;
constexpr std::uint64_t kTextBlinkFrames = 16;
constexpr std::uint64_t kCursorBlinkFrames = 8;

constexpr std::uint32_t to_rgb(const Rgb6& c) {
    return static_cast<std::uint32_t>(dac_to_8bit(c.r)) << 16 |
           static_cast<std::uint32_t>(dac_to_8bit(c.g)) << 8 | dac_to_8bit(c.b);
}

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
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = to_rgb(m.dac().entries[i]);

    const std::uint8_t* vram = m.graphics_memory();
    const std::uint32_t start = static_cast<std::uint32_t>(m.crtc().start_address()) * 4;
    const int split = std::min<int>(m.crtc().line_compare(), kScanLines);
    for (int line = std::max(first_line, 0); line < std::min(last_line, kScanLines); ++line) {
        const bool upper = line < split;
        const std::uint32_t row = static_cast<std::uint32_t>(upper ? line : line - split) / 2;
        const std::uint32_t base = (upper ? start : 0) + row * kGraphicsWidth;
        std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(line) * kGraphicsWidth;
        for (std::uint32_t x = 0; x < kGraphicsWidth; ++x) {
            const std::uint32_t address = base + x;
            dst[x] = colours[address < kGraphicsWindowBytes ? vram[address] : 0];
        }
    }
}

void render_text(const Machine& m, Image& out, int first_line, int last_line) {
    const int columns = m.text_columns();
    const int rows = m.text_rows();
    if (!resize(out, columns * kCellWidth, rows * kCellHeight)) {
        first_line = 0;
        last_line = rows * kCellHeight;
    }
    const auto colours = text_colours(m);
    const Crtc& crtc = m.crtc();
    const bool blink_enabled = m.attribute().blink_enabled;
    const bool blink_hidden = (m.frames() / kTextBlinkFrames) % 2 == 1;
    const bool cursor_on = !crtc.cursor_hidden() && (m.frames() / kCursorBlinkFrames) % 2 == 0 &&
                           crtc.cursor_start() <= crtc.cursor_end();
    const std::uint32_t start = crtc.start_address();
    const std::uint32_t cursor_cell = (crtc.cursor_location() - start) & 0xFFFF;
    const std::uint8_t* vram = m.text_memory();

    const int first_row = std::max(first_line, 0) / kCellHeight;
    const int last_row = std::min((last_line + kCellHeight - 1) / kCellHeight, rows);
    for (int row = first_row; row < last_row; ++row) {
        for (int col = 0; col < columns; ++col) {
            const std::uint32_t cell = static_cast<std::uint32_t>(row * columns + col);
            const std::uint32_t offset = ((start + cell) * 2) % kTextWindowBytes;
            const std::uint8_t ch = vram[offset];
            const std::uint8_t attr = vram[offset + 1];
            const std::uint32_t fg = colours[attr & 0x0F];
            const std::uint32_t bg = colours[(attr >> 4) & (blink_enabled ? 0x07 : 0x0F)];
            const bool text_hidden = blink_enabled && (attr & 0x80) != 0 && blink_hidden;
            const bool line_graphics = ch >= 0xC0 && ch <= 0xDF;
            const std::uint8_t* glyph = font8x16(ch);
            const bool cursor_here = cursor_on && cell == cursor_cell;

            for (int y = 0; y < kCellHeight; ++y) {
                std::uint32_t* dst = out.pixels.data() +
                                     static_cast<std::size_t>(row * kCellHeight + y) * out.width +
                                     col * kCellWidth;
                if (cursor_here && y >= crtc.cursor_start() && y <= crtc.cursor_end()) {
                    std::fill(dst, dst + kCellWidth, fg);
                    continue;
                }
                const unsigned bits = text_hidden ? 0u : glyph[y];
                for (int x = 0; x < 8; ++x) dst[x] = (bits >> (7 - x)) & 1 ? fg : bg;
                dst[8] = line_graphics && (bits & 1) ? fg : bg;
            }
        }
    }
}

} // namespace

std::array<std::uint32_t, 16> text_colours(const Machine& m) {
    std::array<std::uint32_t, 16> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = to_rgb(m.dac().entries[m.attribute().palette[i] & 0x3F]);
    }
    return out;
}

void render(const Machine& m, Image& out) { render_lines(m, out, 0, kScanLines); }

void render_lines(const Machine& m, Image& out, int first_line, int last_line) {
    if (m.video_mode() == 0x13) {
        render_mode13(m, out, first_line, last_line);
    } else {
        render_text(m, out, first_line, last_line);
    }
}

} // namespace pc
