// The slides: the display start moved to memory that mode 13h never draws, and the
// split-screen line compare walked over the 400 scan lines.
//
//   3D4h/3D5h CRTC: 0Ch/0Dh start address high/low, 18h line compare bits 0-7,
//                   07h overflow (bit 4: line compare bit 8),
//                   09h maximum scan line (bit 6: line compare bit 9)
#include "pc/pc.hpp"
#include "vgaintro/engine.hpp"
#include "vgaintro/image.hpp"

namespace vgaintro {
namespace {

namespace I = vgaintro::layout::intro;

constexpr std::uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
constexpr std::uint8_t kLineCompare = 0x18, kOverflow = 0x07, kMaxScanLine = 0x09;
constexpr std::uint8_t kOverflowLineCompareBit8 = 0x10, kMaxScanLineCompareBit9 = 0x40;

} // namespace

void SetSplitLine(std::uint16_t v) {
    WaitRetrace();
    pc::outp(kCrtcIndex, kLineCompare);
    pc::outp(kCrtcData, static_cast<std::uint8_t>(v));
    pc::outp(kCrtcIndex, kOverflow);
    std::uint8_t overflow = pc::inp(kCrtcData);
    overflow = static_cast<std::uint8_t>((overflow & ~kOverflowLineCompareBit8) | (((v >> 8) & 1) << 4));
    pc::outp(kCrtcData, overflow);
    pc::outp(kCrtcIndex, kMaxScanLine);
    pc::outp(kCrtcData, static_cast<std::uint8_t>(pc::inp(kCrtcData) & ~kMaxScanLineCompareBit9));
}

void MoveStartAddress() {
    WaitRetrace();
    pc::cli();
    pc::outpw(kCrtcIndex, 0x7F0C);  // start address high = 7Fh
    pc::outpw(kCrtcIndex, 0xFF0D);  // start address low = FFh
    pc::sti();
}

void SlideIn() {
    auto d = IntroData();
    SetPictureDac();
    MoveStartAddress();
    WaitRetrace();
    ShowPicture();
    const std::uint16_t step = d.get(I::SlideInStep);
    d.set(I::SlidePosition, static_cast<std::int16_t>(400 + step));
    do {
        d.set(I::SlidePosition, static_cast<std::int16_t>(d.get(I::SlidePosition) - step));
        SetSplitLine(static_cast<std::uint16_t>(d.get(I::SlidePosition)));
    } while (d.get(I::SlidePosition) != 0);
}

void SlideOut() {
    auto d = IntroData();
    MoveStartAddress();
    const std::uint16_t step = d.get(I::SlideOutStep);
    d.set(I::SlidePosition, std::int16_t{0});
    do {
        d.set(I::SlidePosition, static_cast<std::int16_t>(d.get(I::SlidePosition) + step));
        SetSplitLine(static_cast<std::uint16_t>(d.get(I::SlidePosition)));
    } while (d.get(I::SlidePosition) <= 401);
}

} // namespace vgaintro
