#pragma once
// The limits that a data image must keep so that the engine stays inside its three blocks
// and its loops end. Shared by the engine (which refuses a bad image before it shows
// anything) and the packer (which refuses to write one), so both give the same message.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vgaintro::data {

// The first limit that the image breaks, as one line that names the field, the value and
// the limit ("GlyphWidth = 0 breaks the limit: at least 1"); nothing when the image keeps
// to every limit. Blocks of the wrong size are reported first.
std::optional<std::string> check_image(std::span<const std::uint8_t> font,
                                       std::span<const std::uint8_t> intro,
                                       std::span<const std::uint8_t> picture);

} // namespace vgaintro::data
