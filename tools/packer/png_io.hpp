#pragma once
// Indexed (palette) PNG files: the picture source of an intro. Only 8-bit-per-pixel
// palette images are written; reading accepts any palette image of up to 8 bits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace packer {

struct Rgb8 {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb8> palette;         // up to 256 entries, 8 bits per channel
    std::vector<std::uint8_t> pixels;  // width * height indices, row by row
};

// The largest PNG file read: a 320 x 200 indexed picture is at most about 70 KB, the rest
// is room for ancillary chunks (text, colour profiles) that editors add.
inline constexpr std::size_t kMaxPngBytes = 4u << 20;

// Decodes the PNG in bytes, which must declare exactly width x height pixels: the size is
// checked on the header, before any row is decoded. Throws std::runtime_error with
// "NAME: reason".
IndexedImage decode_indexed_png(std::span<const std::uint8_t> bytes, const std::string& name, int width, int height);
// Reads a 320 x 200 indexed PNG (at most kMaxPngBytes, a regular file: never a pipe).
IndexedImage read_indexed_png(const std::string& path);

// Encodes an 8-bit indexed PNG; writes it without destroying the file at path on failure
// (hostio::write_file). Throw std::runtime_error with the path and the reason.
std::vector<std::uint8_t> encode_indexed_png(const IndexedImage& image);
void write_indexed_png(const std::string& path, const IndexedImage& image);

// VGA DAC levels: 6 bits to 8 bits as round(v * 255 / 63), and back as round(v * 63 / 255),
// so that every 6-bit value survives the round trip.
constexpr std::uint8_t dac6_to_8(std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); }
constexpr std::uint8_t dac8_to_6(std::uint8_t v) { return static_cast<std::uint8_t>((v * 63 + 127) / 255); }

} // namespace packer
