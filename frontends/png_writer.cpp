// PNG output through libpng's simplified write API (8-bit RGB, no time stamp, so the same
// picture always gives the same file). The PNG is made in memory and written as one file,
// so a failed write leaves whatever stood at the path.
#include <png.h>

#include <cstring>

#include "frontends/dumps.hpp"
#include "hostio/hostio.hpp"

namespace frontends {

bool write_png(const std::string& path, const pc::Image& image, std::string& error) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
    for (std::size_t i = 0; i < image.pixels.size() && i * 3 < rgb.size(); ++i) {
        const std::uint32_t p = image.pixels[i];
        rgb[i * 3] = static_cast<std::uint8_t>(p >> 16);
        rgb[i * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
        rgb[i * 3 + 2] = static_cast<std::uint8_t>(p);
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call measures, the second fills.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return hostio::write_file(path, bytes.data(), size, error);
}

} // namespace frontends
