/*
 * Writes a screenshot as an 8-bit RGB PNG through libpng's simplified API. The 0x00RRGGBB pixels
 * are unpacked into a packed byte buffer, described in a png_image and written in one call. On
 * failure, error gets libpng's message prefixed by the path.
 */
#include "frontends/sdl/png.hpp"

#include <png.h>

#include <cstring>

namespace frontends::sdl {

bool save_png(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels,
              std::string& error) {
    std::vector<std::uint8_t> rgb(pixels.size() * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        rgb[i * 3 + 0] = static_cast<std::uint8_t>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<std::uint8_t>(pixels[i]);
    }
    png_image png;
    // The simplified API expects the struct zeroed before version and the image fields are set.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng take rows as packed, width times 3 bytes each.
    if (!png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        error = path + ": " + png.message;
        return false;
    }
    return true;
}

} // namespace frontends::sdl
