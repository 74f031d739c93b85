#pragma once
// Cursor shape, VGA colour registers and the blink switch, reached through the BIOS
// video service (int 10h) and the DAC ports. Also the palette saved at start-up, which
// SetInten scales for the fades.
#include <array>
#include <cstdint>

namespace apputils {

struct rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};
static_assert(sizeof(rgb) == 3);

// DAC entries 0..63 as read at start-up; filled by the program, read by SetInten.
extern std::array<rgb, 64> col;
static_assert(sizeof(col) == 192);

inline constexpr std::uint16_t PelAddrRgR = 0x3C7;  // DAC read index
inline constexpr std::uint16_t PelAddrRgW = 0x3C8;  // DAC write index
inline constexpr std::uint16_t PelDataReg = 0x3C9;  // DAC data, r then g then b

// Hides the cursor; returns the shape in force before (start line high byte).
std::uint16_t cursoff();
void curson(std::uint16_t Crstyp);
// DAC entries 0..63 := col scaled by b/63, truncated.
void SetInten(std::uint8_t b);
void SetCol(std::uint8_t C, std::uint8_t R, std::uint8_t G, std::uint8_t B);
void GetCol(std::uint8_t C, std::uint8_t& R, std::uint8_t& G, std::uint8_t& B);
// True: attribute bit 7 blinks; False: it selects the bright background colours.
void SetBlinkEGAVGA(bool TurnOn);

} // namespace apputils
