// BIOS video services (int 10h) for the two modes these programs use.
//   00h set mode (AL bit 7: keep memory)   01h cursor shape CX   02h cursor position DH,DL
//   03h read cursor: CX shape, DX position 0Eh teletype AL        0Fh current mode
//   1003h blink (BL 1) / bright background (BL 0)
//   1012h set DAC block, 1017h read DAC block: BX first, CX count, ES:DX table
#include <algorithm>
#include <cstring>

#include "pc/bios_data.hpp"
#include "pc/machine.hpp"
#include "pc/palettes.hpp"

namespace pc {
namespace {

// CRTC registers 00h-18h as the VGA BIOS programs them.
constexpr std::uint8_t kCrtcMode3[0x19] = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                           0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                           0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr std::uint8_t kCrtcMode13[0x19] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                            0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x0E,
                                            0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};

// The VGA BIOS emulates CGA cursor shapes (8 scan lines) on its 16-line cells.
void program_cursor_shape(Machine& m, std::uint16_t shape) {
    // The high byte of the shape is the start line and the low byte the end line. Bit 5 of the
    // start byte hides the cursor, and a hidden shape goes to the CRTC unchanged, with no masking
    // or scaling.
    std::uint8_t start = static_cast<std::uint8_t>(shape >> 8), end = static_cast<std::uint8_t>(shape);
    if (start & 0x20) {  // hidden
        m.crtc().set_cursor_shape(start, end);
        return;
    }
    start &= 0x1F;
    end &= 0x1F;
    if (start < 8 && end < 8 && m.video_mode() <= 3) {
        auto scale = [](std::uint8_t line) { return static_cast<std::uint8_t>(line >= 6 ? line + 7 : line * 2); };
        start = scale(start);
        end = scale(end);
    }
    m.crtc().set_cursor_shape(start, end);
}

// Updates only page 0's slot in the BIOS data area (high byte row, low byte column), then moves
// the hardware cursor to linear cell row*80+col; for example, row 2, column 5 is cell 165.
void set_cursor(Machine& m, std::uint8_t row, std::uint8_t col) {
    m.set_bda_word(bda::kCursorPos, static_cast<std::uint16_t>((row << 8) | col));
    m.crtc().set_cursor_location(static_cast<std::uint16_t>(row * 80 + col));
}

} // namespace

void Machine::bios_set_mode(std::uint8_t mode_and_flags) {
    const std::uint8_t mode = mode_and_flags & 0x7F;
    const bool keep_memory = (mode_and_flags & 0x80) != 0;
    // Only mode 13h gets its own settings; every other mode number is set up as mode 3.
    const bool graphics = mode == 0x13;
    // The mode byte must be stored before program_cursor_shape runs below, because that function
    // reads video_mode() to decide whether to scale.
    bda_byte(bda::kVideoMode) = mode;
    set_bda_word(bda::kColumns, graphics ? 40 : 80);
    set_bda_word(bda::kPageSize, graphics ? 0 : 4096);
    set_bda_word(bda::kPageStart, 0);
    for (std::uint16_t p = 0; p < 8; ++p) set_bda_word(static_cast<std::uint16_t>(bda::kCursorPos + 2 * p), 0);
    bda_byte(bda::kActivePage) = 0;
    bda_byte(bda::kRows) = 24;
    bda_byte(bda::kCharHeight) = graphics ? 8 : 16;

    std::copy(std::begin(graphics ? kCrtcMode13 : kCrtcMode3), std::end(graphics ? kCrtcMode13 : kCrtcMode3),
              vga_.crtc.regs.begin());
    // The attribute controller and DAC are reset before the mode's values go in, so nothing from
    // the previous mode survives. In mode 13h the 16 palette entries map straight through.
    vga_.attribute = {};
    if (graphics) {
        for (std::uint8_t i = 0; i < 16; ++i) vga_.attribute.palette[i] = i;
        vga_.attribute.blink_enabled = false;
    }
    vga_.dac = {};
    if (graphics) {
        vga_.dac.entries = vga_default_palette();
    } else {
        // Text mode loads only DAC entries 0-63; entries 64-255 stay at the zeros left by the
        // reset above.
        std::copy(ega_palette().begin(), ega_palette().end(), vga_.dac.entries.begin());
    }
    if (!keep_memory) {
        if (graphics) {
            std::memset(memory_.data() + 0xA0000, 0, 0x10000);
        } else {
            // Text memory is cleared as 16384 cells (32 KiB), each a space with attribute 07h.
            for (std::uint32_t i = 0; i < 0x8000; i += 2) {
                memory_[0xB8000 + i] = 0x20;
                memory_[0xB8000 + i + 1] = 0x07;
            }
        }
    }
    set_bda_word(bda::kCursorShape, 0x0607);
    program_cursor_shape(*this, 0x0607);
    vga_.crtc.set_cursor_location(0);
}

void Machine::bios_teletype(std::uint8_t ch) {
    // The position comes from page 0's slot, whatever page is active.
    const std::uint16_t pos = bda_word(bda::kCursorPos);
    int row = pos >> 8, col = pos & 0xFF;
    const bool text = video_mode() <= 3;
    std::uint8_t* screen = memory_.data() + 0xB8000;
    switch (ch) {
    case 7: break;  // the bell: no sound here
    case 8: if (col > 0) --col; break;
    case 10: ++row; break;
    case 13: col = 0; break;
    default:
        // In mode 13h nothing is drawn, but the column still advances and wraps, so the cursor
        // keeps moving.
        if (text) screen[(row * 80 + col) * 2] = ch;  // keeps the cell's attribute
        if (++col >= 80) {
            col = 0;
            ++row;
        }
        break;
    }
    // Passing the last row scrolls: rows 1-24 move up (24*160 bytes), and the bottom row is
    // blanked with the attribute that its cell at the current column held before the move. For
    // example, a character at row 24, column 79 wraps to row 25, column 0, so the fill attribute
    // comes from cell 24,0.
    if (row > 24) {
        row = 24;
        if (text) {
            const std::uint8_t fill_attr = screen[(24 * 80 + col) * 2 + 1];
            std::memmove(screen, screen + 160, 24 * 160);
            for (int c = 0; c < 80; ++c) {
                screen[(24 * 80 + c) * 2] = 0x20;
                screen[(24 * 80 + c) * 2 + 1] = fill_attr;
            }
        }
    }
    set_cursor(*this, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col));
}

void Machine::int10(Regs& r) {
    switch (r.ah()) {
    case 0x00: bios_set_mode(r.al()); break;
    case 0x01:
        set_bda_word(bda::kCursorShape, r.cx);
        program_cursor_shape(*this, r.cx);
        break;
    case 0x02:
        // Only page 0 moves the hardware cursor; for pages 1-7 the position is only stored in that
        // page's slot.
        if (r.bh() == 0) set_cursor(*this, r.dh(), r.dl());
        else set_bda_word(static_cast<std::uint16_t>(bda::kCursorPos + 2 * (r.bh() & 7)), r.dx);
        break;
    case 0x03:
        r.cx = bda_word(bda::kCursorShape);
        r.dx = bda_word(static_cast<std::uint16_t>(bda::kCursorPos + 2 * (r.bh() & 7)));
        break;
    case 0x0E: bios_teletype(r.al()); break;
    case 0x0F:
        r.set_al(video_mode());
        // AH gets the low byte of the column count: 80 in text mode, 40 in mode 13h.
        r.set_ah(static_cast<std::uint8_t>(bda_word(bda::kColumns)));
        r.set_bh(bda_byte(bda::kActivePage));
        break;
    case 0x10: {
        // The byte count is three per DAC entry, clipped at the top of memory; for example, CX 256
        // gives 768 bytes.
        const std::uint32_t at = (static_cast<std::uint32_t>(r.es) << 4) + r.dx;
        const std::uint32_t count = std::min<std::uint32_t>(r.cx * 3u, static_cast<std::uint32_t>(kMemorySize - at));
        const std::uint8_t* table = memory_.data() + at;
        if (r.al() == 0x03) {
            vga_.attribute.blink_enabled = r.bl() != 0;
        } else if (r.al() == 0x12) {
            // Only BL, the low byte of BX, picks the first entry.
            vga_.dac.set_write_index(static_cast<std::uint8_t>(r.bx));
            for (std::uint32_t i = 0; i < count; ++i) vga_.dac.write_data(table[i]);
            // A block write of the DAC is where a fade spends its time: one frame a block.
            advance_to(next_retrace_ns());
        } else if (r.al() == 0x17) {
            // The read writes back into the same ES:DX table, with the same count.
            std::uint8_t* out = memory_.data() + at;
            vga_.dac.set_read_index(static_cast<std::uint8_t>(r.bx));
            for (std::uint32_t i = 0; i < count; ++i) out[i] = vga_.dac.read_data();
        }
        break;
    }
    default: break;
    }
}

} // namespace pc
