#pragma once
// A picture as an 8-bit RGB PNG, written as hostio::write_file writes (nothing that stood at
// the path is lost when the write fails). No time stamp: the same picture gives the same file.
#include <cstdint>
#include <string>

namespace hostio {

// pixels: width x height values 0x00RRGGBB, row by row. False with a message on failure.
bool write_png(const std::string& path, int width, int height, const std::uint32_t* pixels, std::string& error);

} // namespace hostio
