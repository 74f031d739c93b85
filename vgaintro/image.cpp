/*
 * Copies the three blocks of a data image into the emulated machine's memory at their fixed
 * segments, and hands out views of each block from offset 0 of its segment. LoadImage checks all
 * three sizes before it copies anything, so a block of the wrong size leaves memory unwritten.
 */
#include "vgaintro/image.hpp"

#include <cstring>
#include <stdexcept>

#include "pc/pc.hpp"

namespace vgaintro {

namespace L = vgaintro::layout;

void LoadImage(std::span<const std::uint8_t> font, std::span<const std::uint8_t> intro,
               std::span<const std::uint8_t> picture) {
    if (font.size() != L::font::kSize || intro.size() != L::intro::kSize || picture.size() != L::picture::kSize)
        throw std::invalid_argument("data image blocks of the wrong size");
    std::memcpy(pc::mem(kFontSegment, 0), font.data(), font.size());
    std::memcpy(pc::mem(kDataSegment, 0), intro.data(), intro.size());
    std::memcpy(pc::mem(kPictureSegment, 0), picture.data(), picture.size());
}

layout::Ref IntroData() { return layout::Ref(pc::mem(kDataSegment, 0)); }
layout::Ref FontPicture() { return layout::Ref(pc::mem(kFontSegment, 0)); }
layout::Ref PictureBlock() { return layout::Ref(pc::mem(kPictureSegment, 0)); }

} // namespace vgaintro
