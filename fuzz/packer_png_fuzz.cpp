// The packer's PNG decoder: any bytes are decoded as an indexed image of the size asked for,
// or refused with one line, the size checked on the header before any row is decoded.
// Each input is decoded as the packer's 320 x 200 picture and, when its header declares a
// size of at most 320 x 200, at that size too, so that small PNGs reach the row decoding.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_check.hpp"
#include "tools/packer/png_io.hpp"

namespace {

void decode(std::span<const std::uint8_t> bytes, int width, int height) {
    packer::IndexedImage image;
    try {
        image = packer::decode_indexed_png(bytes, "picture.png", width, height);
    } catch (const std::runtime_error& e) {
        fuzz::require_one_line(e.what(), "decode_indexed_png");
        return;
    }
    fuzz::require(image.width == width && image.height == height, "the size asked for");
    fuzz::require(image.pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                  "width x height pixels");
    fuzz::require(image.palette.size() <= 256, "at most 256 palette entries");
}

std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    decode(bytes, 320, 200);
    // Signature (8 bytes), IHDR length and type (8), then width and height.
    if (size >= 24) {
        const std::uint32_t w = be32(data + 16), h = be32(data + 20);
        if (w >= 1 && w <= 320 && h >= 1 && h <= 200 && !(w == 320 && h == 200))
            decode(bytes, static_cast<int>(w), static_cast<int>(h));
    }
    return 0;
}
