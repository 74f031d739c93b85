#pragma once
// SDL scan codes to PC keyboard scan code set 1: the bytes a PC/AT keyboard sends through
// the 8042 (translated set 2) when a key goes down and when it comes up.
#include <SDL_scancode.h>

#include <cstdint>
#include <vector>

namespace frontends::sdl {

inline constexpr std::uint8_t kGreyPrefix = 0xE0;
inline constexpr std::uint8_t kBreakBit = 0x80;

// The make code of a key (sent again for every auto-repeat); empty for keys the PC has not.
std::vector<std::uint8_t> set1_make(SDL_Scancode key);
// The break code; empty for keys without one (Pause) or unknown keys.
std::vector<std::uint8_t> set1_break(SDL_Scancode key);

// Pause/Break pressed with Ctrl held: the keyboard sends E0 46 E0 C6 (Break), which the
// BIOS turns into Ctrl-Break.
std::vector<std::uint8_t> set1_ctrl_break();
// A whole Ctrl-Break as a user would type it: Ctrl down, Break, Ctrl up.
std::vector<std::uint8_t> set1_ctrl_break_stroke();

} // namespace frontends::sdl
