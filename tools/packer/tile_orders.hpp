#pragma once
// Tile orders of the tile sweeps: 160 bytes, each naming a 20x20 tile as row * 16 + column
// (10 rows, 16 columns). Settings give them as a named pattern or as a list.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace packer {

using TileOrder = std::array<std::uint8_t, 160>;

// Named patterns: "zero" (tile 0 160 times), "rows", "columns", "diagonal", "spiral"
// (clockwise from the middle outwards, the top-left tile last), "spiral-reverse"
// (the spiral backwards: from the top-left tile inwards).
std::optional<TileOrder> tile_pattern(const std::string& name);
// The name of the pattern that order equals, if any.
std::optional<std::string> tile_pattern_name(const TileOrder& order);

} // namespace packer
