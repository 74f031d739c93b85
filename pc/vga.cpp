#include "pc/vga.hpp"

namespace pc {

// The DAC keeps only 6 bits per component; the index moves on after the blue access.
void Dac::write_data(std::uint8_t v) {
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

std::uint8_t Dac::read_data() {
    const Rgb6& e = entries[read_index];
    std::uint8_t v = read_phase == 0 ? e.r : read_phase == 1 ? e.g : e.b;
    if (++read_phase == 3) {
        read_phase = 0;
        ++read_index;
    }
    return v;
}

void AttributeController::write(std::uint8_t v) {
    if (!index_phase) {
        index = v & 0x1F;
    } else if (index < 16) {
        palette[index] = v & 0x3F;
    } else if (index == 0x10) {
        blink_enabled = (v & 0x08) != 0;  // mode control: the other bits are not modelled
    }
    index_phase = !index_phase;
}

std::uint8_t AttributeController::read() const {
    if (index == 0x10) return blink_enabled ? 0x08 : 0x00;
    return index < 16 ? palette[index] : 0;
}

std::optional<std::uint8_t> Vga::read(std::uint16_t port) {
    switch (port) {
    case 0x3C1: return attribute.read();
    case 0x3C7: return dac.read_phase == 0 && dac.write_phase == 0 ? 0x00 : 0x03;
    case 0x3C8: return dac.write_index;
    case 0x3C9: return dac.read_data();
    case 0x3D4: return crtc.index;
    case 0x3D5: return crtc.read_data();
    default: return std::nullopt;
    }
}

bool Vga::write(std::uint16_t port, std::uint8_t value) {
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

} // namespace pc
