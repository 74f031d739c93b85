// Colour cycling: a stack of up to 20 colour ranges rotated in CurrentPalette and written
// straight to the DAC.
//
//   3C8h  W  DAC write index
//   3C9h  W  DAC data: red, green, blue of one register, then the next register
#include <cstring>

#include "pc/pc.hpp"
#include "vgaintro/engine.hpp"
#include "vgaintro/image.hpp"

namespace vgaintro {
namespace {

namespace I = vgaintro::layout::intro;
namespace P = vgaintro::layout::picture;

constexpr std::uint16_t kDacWriteIndex = 0x3C8, kDacData = 0x3C9;

// The DAC write index is set once and the DAC then steps to the next register after every third
// data byte, so `count` bytes fill count/3 registers starting at `first_colour`.
void WriteDac(std::uint8_t first_colour, const std::uint8_t* bytes, std::size_t count) {
    pc::outp(kDacWriteIndex, first_colour);
    for (std::size_t i = 0; i < count; ++i) pc::outp(kDacData, bytes[i]);
}

// PushRange raises LastRange before writing its slot, so LastRange is the index of the top entry
// and an empty stack holds -1, which makes the loops in CycleStep and WriteRanges run zero times.
std::size_t Top(layout::Ref d) { return static_cast<std::size_t>(d.get(I::LastRange)); }

} // namespace

// `end` is exclusive. For example, first 105 and end 121 give 16 colours: start byte 315, end byte
// 363, 48 bytes. The countdown starts at 0, so the first CycleStep rotates at once.
void PushRange(std::uint8_t first, std::uint8_t end, std::uint8_t delay) {
    auto d = IntroData();
    const auto top = static_cast<std::int16_t>(d.get(I::LastRange) + 1);
    d.set(I::LastRange, top);
    const auto i = static_cast<std::size_t>(top);
    d.set(I::RangeFirst, i, std::uint16_t{first});
    d.set(I::RangeStartByte, i, static_cast<std::uint16_t>(first * 3));
    d.set(I::RangeEndByte, i, static_cast<std::uint16_t>(end * 3));
    d.set(I::RangeBytes, i, static_cast<std::uint16_t>(end * 3 - first * 3));
    d.set(I::RangeDelay, i, std::uint16_t{delay});
    d.set(I::RangeCountdown, i, std::uint16_t{0});
}

// Puts the top range's untouched picture colours back into CurrentPalette and the DAC, then drops
// it. PopRange drops it but leaves the rotated colours in place.
void PopRangeRestore() {
    auto d = IntroData();
    const std::size_t i = Top(d);
    const std::size_t start = d.get(I::RangeStartByte, i), bytes = d.get(I::RangeBytes, i);
    std::uint8_t* current = d.ptr(I::CurrentPalette) + start;
    std::memcpy(current, PictureBlock().ptr(P::PicturePalette) + start, bytes);
    WriteDac(static_cast<std::uint8_t>(d.get(I::RangeFirst, i)), current, bytes);
    d.set(I::LastRange, static_cast<std::int16_t>(d.get(I::LastRange) - 1));
}

void PopRange() {
    auto d = IntroData();
    d.set(I::LastRange, static_cast<std::int16_t>(d.get(I::LastRange) - 1));
}

// Copies picture colours [first, end) to colour `dest` in CurrentPalette and the DAC. Each offset
// goes through the IntroData copy fields.
void CopyPictureColours(std::uint8_t first, std::uint8_t end, std::uint8_t dest) {
    auto d = IntroData();
    d.set(I::CopyFromByte, static_cast<std::uint16_t>(first * 3));
    d.set(I::CopyEndByte, static_cast<std::uint16_t>(end * 3));
    d.set(I::CopyToColour, std::uint16_t{dest});
    d.set(I::CopyToByte, static_cast<std::uint16_t>(dest * 3));
    d.set(I::CopyBytes, static_cast<std::uint16_t>(d.get(I::CopyEndByte) - d.get(I::CopyFromByte)));
    std::uint8_t* to = d.ptr(I::CurrentPalette) + d.get(I::CopyToByte);
    std::memcpy(to, PictureBlock().ptr(P::PicturePalette) + d.get(I::CopyFromByte), d.get(I::CopyBytes));
    WriteDac(static_cast<std::uint8_t>(d.get(I::CopyToColour)), to, d.get(I::CopyBytes));
}

// Only CurrentPalette changes here; WriteRanges sends it to the DAC. A range rotates on every
// (delay + 1)th call: with delay 2 it rotates, skips two calls, then rotates again.
void CycleStep() {
    auto d = IntroData();
    std::uint8_t* palette = d.ptr(I::CurrentPalette);
    for (std::int16_t r = 0; r <= d.get(I::LastRange); ++r) {
        const auto i = static_cast<std::size_t>(r);
        const std::uint16_t delay = d.get(I::RangeDelay, i);
        const std::uint16_t countdown = d.get(I::RangeCountdown, i);
        if (delay != 0 && countdown != 0) {
            d.set(I::RangeCountdown, i, static_cast<std::uint16_t>(countdown - 1));
            continue;
        }
        d.set(I::RangeCountdown, i, delay);
        // Every colour takes the value of the one after it; the first goes to the end.
        std::uint8_t* start = palette + d.get(I::RangeStartByte, i);
        std::uint8_t carried[3];
        std::memcpy(carried, start, 3);
        // The source and destination overlap, so memmove is needed. A one-colour range moves zero
        // bytes.
        std::memmove(start, start + 3, d.get(I::RangeBytes, i) - 3u);
        std::memcpy(palette + d.get(I::RangeEndByte, i) - 3, carried, 3);
    }
}

void WriteRanges() {
    auto d = IntroData();
    const std::uint8_t* palette = d.ptr(I::CurrentPalette);
    // Ranges go out bottom first, so where ranges overlap, the colours of the one pushed last
    // reach the DAC.
    for (std::int16_t r = 0; r <= d.get(I::LastRange); ++r) {
        const auto i = static_cast<std::size_t>(r);
        WriteDac(static_cast<std::uint8_t>(d.get(I::RangeFirst, i)), palette + d.get(I::RangeStartByte, i),
                 d.get(I::RangeBytes, i));
    }
}

} // namespace vgaintro
