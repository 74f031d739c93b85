#pragma once
// The data image built into vgaintro: the three blocks, each of its full size
// (FontPicture 64,000 bytes, IntroData 30,328 bytes, PictureBlock 64,784 bytes with its
// 16-byte lead-in).
#include <cstdint>
#include <span>

namespace vgaintro::data {

std::span<const std::uint8_t> builtin_font();
std::span<const std::uint8_t> builtin_intro_data();
std::span<const std::uint8_t> builtin_picture();

} // namespace vgaintro::data
