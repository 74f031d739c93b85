#pragma once
// VGA registers that these programs touch.
//
//   3C7h  W  DAC read index: the next three reads of 3C9h return r, g, b of this entry
//   3C8h  W  DAC write index: the next three writes of 3C9h set r, g, b of this entry
//   3C9h  RW DAC data, 6 bits per access; the index advances after the third access
//   3D4h  W  CRTC index (a 16-bit write also writes 3D5h with the high byte)
//   3D5h  RW CRTC data: 07h overflow, 09h max scan line, 0Ah/0Bh cursor shape,
//            0Ch/0Dh start address, 0Eh/0Fh cursor location, 18h line compare
//   3DAh  R  input status 1: bit 3 vertical retrace, bit 0 display disabled
//   3C0h  W  attribute controller (mode control bit 3: blink enable)
#include <array>
#include <cstdint>
#include <optional>

namespace pc {

struct Rgb6 {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// 6-bit DAC level to 8-bit: round(v * 255 / 63).
constexpr std::uint8_t dac_to_8bit(std::uint8_t v) {
    return static_cast<std::uint8_t>(((v & 0x3F) * 255 + 31) / 63);
}

struct Dac {
    std::array<Rgb6, 256> entries{};
    std::uint8_t write_index = 0;
    std::uint8_t read_index = 0;
    std::uint8_t write_phase = 0;  // 0 red, 1 green, 2 blue
    std::uint8_t read_phase = 0;
    Rgb6 pending{};                // a register is written whole after its blue access

    void set_write_index(std::uint8_t i) { write_index = i; write_phase = 0; }
    void set_read_index(std::uint8_t i) { read_index = i; read_phase = 0; }
    // Only 6 bits per component are kept; the index moves on after the blue access.
    void write_data(std::uint8_t v) {
        v &= 0x3F;
        switch (write_phase) {
        case 0: pending.r = v; break;
        case 1: pending.g = v; break;
        default:
            pending.b = v;
            entries[write_index] = pending;
            ++write_index;  // wraps at 256
            break;
        }
        write_phase = static_cast<std::uint8_t>((write_phase + 1) % 3);
    }
    std::uint8_t read_data() {
        const Rgb6& e = entries[read_index];
        const std::uint8_t v = read_phase == 0 ? e.r : read_phase == 1 ? e.g : e.b;
        if (++read_phase == 3) {
            read_phase = 0;
            ++read_index;
        }
        return v;
    }
};

struct Crtc {
    std::array<std::uint8_t, 0x19> regs{};
    std::uint8_t index = 0;

    std::uint16_t start_address() const { return static_cast<std::uint16_t>((regs[0x0C] << 8) | regs[0x0D]); }
    // 10 bits: 18h, bit 8 in 07h bit 4, bit 9 in 09h bit 6.
    std::uint16_t line_compare() const {
        return static_cast<std::uint16_t>(regs[0x18] | ((regs[0x07] >> 4) & 1) << 8 | ((regs[0x09] >> 6) & 1) << 9);
    }
    std::uint16_t cursor_location() const { return static_cast<std::uint16_t>((regs[0x0E] << 8) | regs[0x0F]); }
    bool cursor_hidden() const { return (regs[0x0A] & 0x20) != 0; }
    std::uint8_t cursor_start() const { return regs[0x0A] & 0x1F; }
    std::uint8_t cursor_end() const { return regs[0x0B] & 0x1F; }

    void set_cursor_shape(std::uint8_t start_reg, std::uint8_t end_reg) {
        regs[0x0A] = start_reg;
        regs[0x0B] = end_reg;
    }
    void set_cursor_location(std::uint16_t cell) {
        regs[0x0E] = static_cast<std::uint8_t>(cell >> 8);
        regs[0x0F] = static_cast<std::uint8_t>(cell);
    }

    void write_data(std::uint8_t v) { if (index < regs.size()) regs[index] = v; }
    std::uint8_t read_data() const { return index < regs.size() ? regs[index] : 0xFF; }
};

struct AttributeController {
    // Text colour n is shown with DAC entry palette[n] (the power-on EGA mapping).
    std::array<std::uint8_t, 16> palette{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    bool blink_enabled = true;  // mode control bit 3
    bool index_phase = false;   // 3C0h flip-flop: false = next write is an index
    std::uint8_t index = 0;

    void write(std::uint8_t v);  // 3C0h: index and data by turns
    std::uint8_t read() const;   // 3C1h: the register at the index
};

// The VGA's registers and the decoding of its ports. The retrace bit of 3DAh depends on
// the time in the frame, which the machine keeps; reading 3DAh also resets the attribute
// flip-flop (AttributeController::index_phase).
struct Vga {
    Dac dac{};
    Crtc crtc{};
    AttributeController attribute{};

    // The value read from port, or nothing when the port is not one of the VGA's above.
    std::optional<std::uint8_t> read(std::uint16_t port);
    // False when the port is not one of the VGA's. (Here, not in vga.cpp: a palette write
    // of a frame is hundreds of these.)
    bool write(std::uint16_t port, std::uint8_t value) {
        switch (port) {
        case 0x3C0: attribute.write(value); return true;
        case 0x3C7: dac.set_read_index(value); return true;
        case 0x3C8: dac.set_write_index(value); return true;
        case 0x3C9: dac.write_data(value); return true;
        case 0x3D4: crtc.index = value; return true;
        case 0x3D5: crtc.write_data(value); return true;
        default: return false;
        }
    }
};

} // namespace pc
