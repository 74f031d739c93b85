#pragma once
#include <array>
#include <cstdint>

namespace vokapp {

// Column of the prompt's first character at each of the 80 positions of a sweep (index 0
// is position 1): |55 cos(1 + (x/2 pi) / ((160 - x)/4))| rounded, for x = 1..80.
std::array<std::uint8_t, 80> PromptColumns();

// Animates the key prompt in rows 16-25 of the logo screen until a key waits; the key
// stays in the buffer for the caller.
void Waitkey();

} // namespace vokapp
