// A small stand-in image made in code, until the packed shipped image is built in.
#include <cstring>
#include <vector>

#include "vgaintro/data/builtin.hpp"
#include "vgaintro/data/layout.hpp"

namespace vgaintro::data {
namespace {

namespace L = vgaintro::layout;
namespace I = vgaintro::layout::intro;

// Each vector starts zero-filled at its block's full size, so every field the constructor leaves
// alone reads as zero.
struct StubImage {
    std::vector<std::uint8_t> font = std::vector<std::uint8_t>(L::font::kSize);
    std::vector<std::uint8_t> intro = std::vector<std::uint8_t>(I::kSize);
    std::vector<std::uint8_t> picture = std::vector<std::uint8_t>(L::picture::kSize);

    StubImage() {
        // Font: 18 blocky glyphs of 16 x 31 pixels in one band, each a different shade.
        for (std::size_t y = 0; y < 31; ++y)
            for (std::size_t x = 0; x < 320; ++x)
                font[y * 320 + x] = (x % 16 < 14 && y % 8 < 6) ? static_cast<std::uint8_t>(32 + x / 16) : 0;
        L::Ref d(intro.data());
        d.set(I::TextIndex, std::uint16_t{0xFFFF});
        d.set(I::FadeOutSteps, std::uint8_t{64});
        d.set(I::FadeInSteps, std::uint8_t{64});
        d.set(I::SlidePosition, std::int16_t{400});
        // The 23 LF CR pairs fill 46 bytes and the four dollar signs the last 4 of the 50-byte
        // EndMessage; memcpy copies 4 bytes, so the terminating NUL is left out.
        const char message_end[] = "$$$$";
        std::uint8_t* message = d.ptr(I::EndMessage);
        for (int i = 0; i < 23; ++i) {
            message[2 * i] = 0x0A;
            message[2 * i + 1] = 0x0D;
        }
        std::memcpy(message + 46, message_end, 4);
        // (i / 16) * 16 + i % 16 equals i, so the exit order is tiles 0 to 159 in turn.
        for (std::size_t i = 0; i < L::kTileCount; ++i) d.ptr(I::ExitTiles)[i] = static_cast<std::uint8_t>((i / 16) * 16 + i % 16);
        d.set(I::PreEffect, std::uint8_t{2});
        d.set(I::EntryEffect, std::uint8_t{4});
        d.set(I::ExitEffect, std::uint8_t{3});
        d.set(I::SlideInStep, std::uint16_t{10});
        d.set(I::SlideOutStep, std::uint16_t{1});
        d.set(I::LastRange, std::int16_t{-1});
        d.set(I::ScrollHeight, std::uint16_t{31});
        d.set(I::GlyphWidth, std::uint16_t{17});
        // Letters A to R map to 0, 16, ..., 272, the starts of the 16-pixel font columns drawn
        // above, so C maps to 32; every other code maps to 0, the offset of A.
        for (std::size_t c = 0; c < 256; ++c)
            d.set(I::GlyphOffsets, c, static_cast<std::uint16_t>(c >= 'A' && c <= 'R' ? (c - 'A') * 16 : 0));
        d.set(I::ScrollSpeed, std::int16_t{3});
        // sizeof text - 1 drops the NUL, so 18 characters are copied and code 231 lands at index
        // 18.
        const char text[] = "PLACEHOLDER IMAGE ";
        std::memcpy(d.ptr(I::ScrollText), text, sizeof text - 1);
        d.ptr(I::ScrollText)[sizeof text - 1] = 231;
        d.set(I::EndScreenLength, std::uint16_t{4000});
        // 2000 cells of character and attribute make 4000 bytes, the EndScreenLength set above.
        for (std::size_t i = 0; i < 2000; ++i) {
            d.ptr(I::EndScreen)[2 * i] = ' ';
            d.ptr(I::EndScreen)[2 * i + 1] = 0x0F;
        }
        // Copies the end screen's bytes 3992 to 3999, four blank cells, into picture bytes 8 to
        // 15; bytes 0 to 7 stay zero.
        std::memcpy(picture.data() + 8, d.ptr(I::EndScreen) + 3992, 8);
        L::Ref p(picture.data());
        // Every level stays within 0 to 63: for c = 70 the entry is 6, 17, 57.
        for (std::size_t c = 0; c < 256; ++c) {
            p.ptr(L::picture::PicturePalette)[3 * c] = static_cast<std::uint8_t>(c % 64);
            p.ptr(L::picture::PicturePalette)[3 * c + 1] = static_cast<std::uint8_t>((c / 4) % 64);
            p.ptr(L::picture::PicturePalette)[3 * c + 2] = static_cast<std::uint8_t>(63 - c % 64);
        }
        // Pixel (x, y) gets x / 5 + y / 4, so the bottom-right pixel gets 63 + 49 = 112 and only
        // indices 0 to 112 appear.
        for (std::size_t i = 0; i < L::kScreenBytes; ++i)
            p.ptr(L::picture::PicturePixels)[i] = static_cast<std::uint8_t>((i % 320) / 5 + (i / 320) / 4);
    }
};

// The function-local static is built once, on the first call, and lives until exit, so the spans
// below never dangle.
const StubImage& stub() {
    static const StubImage image;
    return image;
}

} // namespace

// Each span covers a whole vector, so its size is the block's kSize.
std::span<const std::uint8_t> builtin_font() { return stub().font; }
std::span<const std::uint8_t> builtin_intro_data() { return stub().intro; }
std::span<const std::uint8_t> builtin_picture() { return stub().picture; }

} // namespace vgaintro::data
