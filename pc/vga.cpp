/*
 * Answers the VGA's port reads and takes the attribute controller's writes to 3C0h, which
 * alternate between an index and the data for it.
 */
#include "pc/vga.hpp"

namespace pc {

void AttributeController::write(std::uint8_t v) {
    if (!index_phase) {
        // Data after an index goes to palette entries 0-15 or to the blink bit of 10h; others are
        // dropped.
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
    // 0 while both DAC sequences are at red, otherwise 3.
    case 0x3C7: return dac.read_phase == 0 && dac.write_phase == 0 ? 0x00 : 0x03;
    case 0x3C8: return dac.write_index;
    case 0x3C9: return dac.read_data();
    case 0x3D4: return crtc.index;
    case 0x3D5: return crtc.read_data();
    default: return std::nullopt;
    }
}

} // namespace pc
