#pragma once
// PNG files for the screenshot key (8-bit RGB).
#include <cstdint>
#include <string>
#include <vector>

namespace frontends::sdl {

// pixels: width x height of 0x00RRGGBB, row by row. False with a message on failure.
bool save_png(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels,
              std::string& error);

} // namespace frontends::sdl
