#pragma once
// Small data images for the engine tests, and a machine with one of them loaded.
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/machine.hpp"
#include "vgaintro/data/layout.hpp"
#include "vgaintro/data/validate.hpp"
#include "vgaintro/engine.hpp"
#include "vgaintro/image.hpp"
#include "vgaintro/image_files.hpp"

namespace vgaintro::test {

namespace L = vgaintro::layout;
namespace I = vgaintro::layout::intro;
namespace P = vgaintro::layout::picture;

// A valid image: scroller 2 rows x 5-pixel glyphs at speed 3, window at row 10, text "A"
// then 231, glyph 'A' at font offset 100 (pixels 100 + y*320 + x hold 1 + y*16 + x), every
// other code at offset 0 (pixels 0xA0 + y*8 + x), no effects, an end screen of 'E' on 1Fh.
// Picture palette colour c = (c % 64, (c / 2) % 64, 63 - c % 64); pixel n = n % 251.
inline ImageBlocks MakeImage() {
    ImageBlocks im{std::vector<std::uint8_t>(L::font::kSize), std::vector<std::uint8_t>(I::kSize),
                   std::vector<std::uint8_t>(P::kSize)};
    for (std::size_t y = 0; y < 50; ++y)
        for (std::size_t x = 0; x < 50; ++x) {
            im.font[100 + y * 320 + x] = static_cast<std::uint8_t>(1 + y * 16 + x);  // 'A'
            im.font[y * 320 + x] = static_cast<std::uint8_t>(0xA0 + y * 8 + x);       // offset 0
        }
    L::Ref d(im.intro.data());
    d.set(I::TextIndex, std::uint16_t{0xFFFF});
    d.set(I::FadeOutSteps, std::uint8_t{64});
    d.set(I::FadeInSteps, std::uint8_t{64});
    std::uint8_t* msg = d.ptr(I::EndMessage);
    for (int i = 0; i < 23; ++i) {
        msg[2 * i] = 0x0A;
        msg[2 * i + 1] = 0x0D;
    }
    std::memcpy(msg + 46, "$$$$", 4);
    d.set(I::PreEffect, std::uint8_t{1});
    d.set(I::EntryEffect, std::uint8_t{1});
    d.set(I::ExitEffect, std::uint8_t{1});
    d.set(I::SlideInStep, std::uint16_t{10});
    d.set(I::SlideOutStep, std::uint16_t{1});
    d.set(I::LastRange, std::int16_t{-1});
    d.set(I::ScrollHeight, std::uint16_t{2});
    d.set(I::GlyphWidth, std::uint16_t{5});
    d.set(I::GlyphOffsets, 'A', std::uint16_t{100});
    d.set(I::ScrollWindowOffset, std::uint16_t{3200});
    d.set(I::ScrollSpeed, std::int16_t{3});
    d.ptr(I::ScrollText)[0] = 'A';
    d.ptr(I::ScrollText)[1] = 231;
    d.set(I::EndScreenLength, std::uint16_t{4000});
    for (std::size_t i = 0; i < 2000; ++i) {
        d.ptr(I::EndScreen)[2 * i] = 'E';
        d.ptr(I::EndScreen)[2 * i + 1] = 0x1F;
    }
    L::Ref p(im.picture.data());
    for (std::size_t c = 0; c < 256; ++c) {
        p.ptr(P::PicturePalette)[3 * c] = static_cast<std::uint8_t>(c % 64);
        p.ptr(P::PicturePalette)[3 * c + 1] = static_cast<std::uint8_t>((c / 2) % 64);
        p.ptr(P::PicturePalette)[3 * c + 2] = static_cast<std::uint8_t>(63 - c % 64);
    }
    for (std::size_t i = 0; i < L::kScreenBytes; ++i) p.ptr(P::PicturePixels)[i] = static_cast<std::uint8_t>(i % 251);
    return im;
}

inline void SetText(ImageBlocks& im, const std::vector<std::uint8_t>& text) {
    std::uint8_t* t = L::Ref(im.intro.data()).ptr(I::ScrollText);
    std::memset(t, 0, I::kScrollTextBytes);
    std::memcpy(t, text.data(), text.size());
}

// A powered-on machine, bound for the test, with an image loaded.
struct Rig {
    pc::Machine machine;
    pc::Machine::Binding binding{machine};

    explicit Rig(const ImageBlocks& im) {
        if (auto problem = data::check_image(im.font, im.intro, im.picture)) throw std::invalid_argument(*problem);
        machine.reset();
        LoadImage(im.font, im.intro, im.picture);
    }
    L::Ref data() const { return IntroData(); }
    // The state in which the frame loop starts.
    void StartShow() {
        auto d = data();
        std::memcpy(d.ptr(I::CurrentPalette), PictureBlock().ptr(P::PicturePalette), L::kPaletteBytes);
        std::memset(d.ptr(I::ScrollBuffer), 0, I::kScrollBufferBytes);
        d.set(I::ShiftCount, static_cast<std::uint8_t>(d.get(I::GlyphWidth)));
    }
    // One frame of the loop without the retrace wait.
    void Frame() {
        ScrollStep();
        CycleStep();
        CopyScrollWindow();
        WriteRanges();
    }
    const std::uint8_t* screen() const { return machine.graphics_memory(); }
    std::uint8_t current(std::size_t byte) const { return data().ptr(I::CurrentPalette)[byte]; }
};

} // namespace vgaintro::test
