#pragma once
// The palettes the VGA BIOS loads into the DAC on a mode set.
#include <array>

#include "pc/vga.hpp"

namespace pc {

// Mode 3: the 64 EGA colours. Entry bits: 0 blue 2/3, 1 green 2/3, 2 red 2/3,
// 3 blue 1/3, 4 green 1/3, 5 red 1/3 (so 42 = 2/3 and 21 = 1/3 of 63).
const std::array<Rgb6, 64>& ega_palette();

// Mode 13h: the 256-entry VGA default: 16 CGA colours, a 16-step grey ramp, nine
// 24-hue rings (three saturations at three intensities), and 8 black entries.
const std::array<Rgb6, 256>& vga_default_palette();

} // namespace pc
