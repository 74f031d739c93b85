#pragma once
// Where the data image lives in the emulated PC's memory, and views of its three blocks.
//
// Each block starts on its own paragraph, at offset 0 of its segment, so that the BIOS and
// DOS calls can name any field as segment:offset-of-field. The blocks do not overlap and
// lie in conventional memory below the video memory:
//
//   1000:0000  FontPicture   64,000 bytes
//   2000:0000  IntroData     30,328 bytes
//   2800:0000  PictureBlock  64,784 bytes
#include <cstdint>
#include <span>

#include "vgaintro/data/layout.hpp"

namespace vgaintro {

inline constexpr std::uint16_t kFontSegment = 0x1000;
inline constexpr std::uint16_t kDataSegment = 0x2000;
inline constexpr std::uint16_t kPictureSegment = 0x2800;

// Copies the three blocks into the bound machine's memory. The sizes must be those of the
// layout (check_image has passed).
void LoadImage(std::span<const std::uint8_t> font, std::span<const std::uint8_t> intro,
               std::span<const std::uint8_t> picture);

layout::Ref IntroData();      // 2000:0000
layout::Ref FontPicture();    // 1000:0000
layout::Ref PictureBlock();   // 2800:0000

// Offset of a field inside its block, as a 16-bit register value for ES:DX or DS:DX.
template <class Field>
std::uint16_t field_offset(Field f) { return static_cast<std::uint16_t>(f.offset); }

} // namespace vgaintro
