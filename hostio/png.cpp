// Through libpng's simplified write API, into memory first.
#include "hostio/png.hpp"

#include <png.h>

#include <cstring>
#include <vector>

#include "hostio/hostio.hpp"

namespace hostio {

bool write_png(const std::string& path, int width, int height, const std::uint32_t* pixels, std::string& error) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> rgb(count * 3);
    // Each 0x00RRGGBB value becomes three bytes R, G, B: 0x00123456 gives 12h, 34h, 56h. The top
    // byte is dropped.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        rgb[i * 3] = static_cast<std::uint8_t>(p >> 16);
        rgb[i * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
        rgb[i * 3 + 2] = static_cast<std::uint8_t>(p);
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call measures, the second fills.
    std::vector<std::uint8_t> bytes;
    // Given a null buffer, libpng only stores the size it needs. The second call fills a buffer of
    // that size and sets size to the bytes it wrote. A row stride of 0 means rows packed at width
    // x 3 bytes.
    bool ok = png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr) != 0;
    if (ok) {
        bytes.resize(size);
        ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
    }
    // png.message holds libpng's reason, and png_image_free releases whatever the failed call left
    // behind.
    if (!ok) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    // Only finished bytes reach write_file, so a PNG error never touches the file at path.
    return write_file(path, bytes.data(), size, error);
}

} // namespace hostio
