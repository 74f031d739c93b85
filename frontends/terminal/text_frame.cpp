#include "frontends/terminal/text_frame.hpp"

#include <algorithm>
#include <cstring>

#include "pc/machine.hpp"
#include "pc/render.hpp"

namespace frontends::term {
namespace {

constexpr std::uint64_t kTextBlinkFrames = 16;  // blinking characters toggle every 16 frames
constexpr std::uint32_t kTextWindowBytes = 0x8000;

} // namespace

void text_screen(const pc::Machine& m, Screen& out, bool blink_phase_matters) {
    if (out.cols != kTextCols || out.rows != kTextRows) out.resize(kTextCols, kTextRows);
    const auto colours = pc::text_colours(m);
    const pc::Crtc& crtc = m.crtc();
    const bool blink_enabled = m.attribute().blink_enabled;
    const bool blink_hidden = blink_phase_matters && (m.frames() / kTextBlinkFrames) % 2 == 1;
    const std::uint32_t start = crtc.start_address();
    const std::uint8_t* vram = m.text_memory();
    for (int row = 0; row < kTextRows; ++row) {
        for (int col = 0; col < kTextCols; ++col) {
            const auto cell = static_cast<std::uint32_t>(row * kTextCols + col);
            const std::uint32_t offset = ((start + cell) * 2) % kTextWindowBytes;
            const std::uint8_t ch = vram[offset];
            const std::uint8_t attr = vram[offset + 1];
            const std::uint32_t fg = colours[attr & 0x0F];
            const std::uint32_t bg = colours[(attr >> 4) & (blink_enabled ? 0x07 : 0x0F)];
            const bool hidden = blink_enabled && (attr & 0x80) != 0 && blink_hidden;
            out.at(col, row) = hidden ? Cell{' ', bg, bg} : Cell{ch, fg, bg};
        }
    }
    const std::uint32_t cursor_cell = (crtc.cursor_location() - start) & 0xFFFF;
    out.cursor_visible = !crtc.cursor_hidden() && crtc.cursor_start() <= crtc.cursor_end() &&
                         cursor_cell < static_cast<std::uint32_t>(kTextCols * kTextRows);
    out.cursor_col = static_cast<int>(cursor_cell % kTextCols);
    out.cursor_row = static_cast<int>(cursor_cell / kTextCols);
    // A cursor of four scan lines or more reads as a block; the usual two as an underline.
    out.cursor_style = crtc.cursor_end() - crtc.cursor_start() >= 3 ? CursorStyle::Block : CursorStyle::Underline;
}

bool TextInputs::unchanged(const pc::Machine& m) {
    // Everything a text frame is made of: the visible cells, the 16 colours, the cursor
    // and start registers, blinking. Comparing these costs far less than building and
    // comparing the cells, and a program that waits for a key changes none of them.
    const pc::Crtc& crtc = m.crtc();
    const std::uint32_t start = crtc.start_address();
    const std::uint8_t* vram = m.text_memory();
    std::vector<std::uint8_t>& k = last_;
    const std::size_t cell_bytes = kTextCols * kTextRows * 2;
    k.resize(cell_bytes + 16 * 4 + 7);
    const std::uint32_t first = (start * 2) % kTextWindowBytes;
    const std::size_t part = std::min<std::size_t>(cell_bytes, kTextWindowBytes - first);
    const bool same_cells = std::equal(vram + first, vram + first + part, k.begin()) &&
                            std::equal(vram, vram + (cell_bytes - part), k.begin() + static_cast<std::ptrdiff_t>(part));
    std::copy(vram + first, vram + first + part, k.begin());
    std::copy(vram, vram + (cell_bytes - part), k.begin() + static_cast<std::ptrdiff_t>(part));
    std::uint8_t tail[16 * 4 + 7];
    const auto colours = pc::text_colours(m);
    std::memcpy(tail, colours.data(), 16 * 4);
    const bool blink = m.attribute().blink_enabled;
    const std::uint8_t regs[7] = {crtc.regs[0x0A], crtc.regs[0x0B], crtc.regs[0x0C], crtc.regs[0x0D],
                                  crtc.regs[0x0E], crtc.regs[0x0F],
                                  static_cast<std::uint8_t>(blink ? 2 + (m.frames() / kTextBlinkFrames) % 2 : 0)};
    std::memcpy(tail + 16 * 4, regs, sizeof regs);
    const bool same_tail = std::equal(tail, tail + sizeof tail, k.begin() + static_cast<std::ptrdiff_t>(cell_bytes));
    std::copy(tail, tail + sizeof tail, k.begin() + static_cast<std::ptrdiff_t>(cell_bytes));
    const bool unchanged = known_ && same_cells && same_tail;
    known_ = true;
    return unchanged;
}

} // namespace frontends::term
