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

} // namespace pc
