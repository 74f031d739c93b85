// The text scroller: reads the scroll text, cuts glyphs out of the font picture into the
// entry column of the scroller buffer and moves the buffer left, all in memory.
#include <cstring>
#include <stdexcept>

#include "pc/pc.hpp"
#include "vgaintro/engine.hpp"
#include "vgaintro/image.hpp"

namespace vgaintro {
namespace {

namespace I = vgaintro::layout::intro;
namespace F = vgaintro::layout::font;

constexpr std::uint8_t kRestart = 231, kFaster = 242, kSlower = 243;
constexpr std::uint8_t kPush = 250, kPopRestore = 251, kPop = 252, kCopy = 253;

// Raises TextIndex and returns the byte it now names. A checked image never reads past
// the text; the test here keeps any other image from reading beyond it.
std::uint8_t NextTextByte(layout::Ref d) {
    const auto index = static_cast<std::uint16_t>(d.get(I::TextIndex) + 1);
    d.set(I::TextIndex, index);
    if (index >= I::kScrollTextBytes) throw std::out_of_range("scroll text read past its end");
    return d.ptr(I::ScrollText)[index];
}

// Carries out control codes up to the next character and returns that character.
std::uint8_t ReadCharacter(layout::Ref d) {
    for (;;) {
        const std::uint8_t b = NextTextByte(d);
        switch (b) {
        case kRestart: d.set(I::TextIndex, std::uint16_t{0xFFFF}); break;
        case kFaster: d.set(I::ScrollSpeed, static_cast<std::int16_t>(d.get(I::ScrollSpeed) + 1)); break;
        case kSlower: d.set(I::ScrollSpeed, static_cast<std::int16_t>(d.get(I::ScrollSpeed) - 1)); break;
        case kPush: {
            const std::uint8_t first = NextTextByte(d);
            const std::uint8_t end = NextTextByte(d);
            const std::uint8_t delay = NextTextByte(d);
            PushRange(first, end, delay);
            break;
        }
        case kPopRestore: PopRangeRestore(); break;
        case kPop: PopRange(); break;
        case kCopy: {
            const std::uint8_t first = NextTextByte(d);
            const std::uint8_t end = NextTextByte(d);
            const std::uint8_t dest = NextTextByte(d);
            CopyPictureColours(first, end, dest);
            break;
        }
        default: return b;
        }
    }
}

void WriteGlyph(layout::Ref d, std::uint8_t c) {
    d.set(I::ShiftCount, std::uint8_t{0});
    const std::size_t height = d.get(I::ScrollHeight);
    const std::size_t width = d.get(I::GlyphWidth);
    const std::size_t row_bytes = 320 + width;
    const std::uint8_t* glyph = FontPicture().ptr(F::Pixels) + d.get(I::GlyphOffsets, c);
    std::uint8_t* entry = d.ptr(I::ScrollBuffer) + 320;
    for (std::size_t y = 0; y < height; ++y) std::memcpy(entry + y * row_bytes, glyph + y * 320, width);
}

} // namespace

void ScrollStep() {
    auto d = IntroData();
    const auto width_low = static_cast<std::uint8_t>(d.get(I::GlyphWidth));
    if (d.get(I::ScrollSpeed) == 0 || d.get(I::ShiftCount) >= static_cast<std::uint8_t>(width_low - 1))
        WriteGlyph(d, ReadCharacter(d));

    // One flat move of the whole buffer: each row's freed entry-column bytes receive the
    // first pixels of the row below.
    const long speed = d.get(I::ScrollSpeed);
    const long size = static_cast<long>(d.get(I::ScrollHeight)) * (320 + d.get(I::GlyphWidth));
    const long n = size - speed;
    std::uint8_t* buffer = d.ptr(I::ScrollBuffer);
    if (n > 0 && speed > 0) std::memmove(buffer, buffer + speed, static_cast<std::size_t>(n));
    d.set(I::ShiftCount, static_cast<std::uint8_t>(d.get(I::ShiftCount) + static_cast<std::uint8_t>(speed)));
}

void CopyScrollWindow() {
    auto d = IntroData();
    const std::size_t height = d.get(I::ScrollHeight);
    const std::size_t row_bytes = 320 + d.get(I::GlyphWidth);
    const std::uint8_t* buffer = d.ptr(I::ScrollBuffer);
    std::uint8_t* screen = pc::mem(pc::kGraphicsSegment, d.get(I::ScrollWindowOffset));
    for (std::size_t y = 0; y < height; ++y) {
        // In 64-byte pieces: the compiler turns a fixed 320-byte copy into a slow string
        // instruction, and this copy runs right after the retrace begins.
        for (std::size_t x = 0; x < 320; x += 64) std::memcpy(screen + y * 320 + x, buffer + y * row_bytes + x, 64);
    }
}

} // namespace vgaintro
