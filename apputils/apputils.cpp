/*
 * Drives the BIOS cursor and blink services through pc::int10 and the VGA DAC through ports
 * 3C7h-3C9h. SetInten rescales the saved palette col and writes it back one entry at a time
 * through SetCol.
 */
#include "apputils/apputils.hpp"

#include "pc/pc.hpp"

namespace apputils {

std::array<rgb, 64> col{};

std::uint16_t cursoff() {
    // A start line with bit 5 set switches the cursor off.
    static constexpr std::uint16_t ffff = 0xFFFF;
    pc::Regs r;
    r.ax = 0x0300;  // read cursor position and shape, page 0
    r.bx = 0;
    pc::int10(r);
    // CX holds the shape, CH the start line and CL the end line; curson can put it back later.
    const std::uint16_t Cursor = r.cx;
    pc::Regs s;
    s.ax = 0x0100;  // set cursor shape
    s.cx = ffff;
    pc::int10(s);
    return Cursor;
}

void curson(std::uint16_t Crstyp) {
    pc::Regs r;
    r.ax = 0x0100;
    r.cx = Crstyp;
    pc::int10(r);
}

void SetCol(std::uint8_t C, std::uint8_t R, std::uint8_t G, std::uint8_t B) {
    pc::outp(PelAddrRgW, C);
    pc::outp(PelDataReg, R);
    pc::outp(PelDataReg, G);
    pc::outp(PelDataReg, B);
}

void GetCol(std::uint8_t C, std::uint8_t& R, std::uint8_t& G, std::uint8_t& B) {
    pc::outp(PelAddrRgR, C);
    R = pc::inp(PelDataReg);
    G = pc::inp(PelDataReg);
    B = pc::inp(PelDataReg);
}

void SetInten(std::uint8_t b) {
    // Widened so the product fits: at most 63 * 63 = 3969. For example, a saved 42 at b = 32 gives
    // 1344 / 63 = 21 after truncation.
    const std::uint16_t scale = b;
    for (std::size_t i = 0; i < col.size(); ++i) {
        const auto fr = static_cast<std::uint8_t>(std::uint16_t(col[i].r) * scale / 63);
        const auto fg = static_cast<std::uint8_t>(std::uint16_t(col[i].g) * scale / 63);
        const auto fb = static_cast<std::uint8_t>(std::uint16_t(col[i].b) * scale / 63);
        SetCol(static_cast<std::uint8_t>(i), fr, fg, fb);
    }
}

void SetBlinkEGAVGA(bool TurnOn) {
    pc::Regs r;
    r.ax = 0x1003;
    r.bx = TurnOn ? 1 : 0;
    pc::int10(r);
}

} // namespace apputils
