#pragma once
// SDL scan codes to the PC keyboard (frontends/keyboard) and its scan code set 1 bytes: what a
// PC/AT keyboard sends through the 8042 (translated set 2) when a key goes down and comes up.
#include <SDL_scancode.h>

#include <cstdint>
#include <vector>

#include "frontends/keyboard/keyboard.hpp"

namespace frontends::sdl {

// The PC key at the place of an SDL key; Key::Unidentified for keys the PC has not.
keyboard::Key pc_key(SDL_Scancode key);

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
