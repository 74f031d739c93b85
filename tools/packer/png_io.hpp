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

// Any PNG decoded to 8-bit RGBA, row by row, 4 bytes a pixel.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// What a PNG's header declares, read before any row is decoded.
struct PngHeader {
    int width = 0, height = 0;
    bool indexed = false;  // a palette image
};

// The largest picture decoded to RGBA (before it is fitted to 320 x 200): 16 MB of pixels.
inline constexpr int kMaxPngSide = 2048;

// The largest PNG file read: a 320 x 200 indexed picture is at most about 70 KB, the rest
// is room for ancillary chunks (text, colour profiles) that editors add.
inline constexpr std::size_t kMaxPngBytes = 4u << 20;

// Decodes the PNG in bytes, which must declare exactly width x height pixels: the size is
// checked on the header, before any row is decoded. Throws std::runtime_error with
// "NAME: reason".
IndexedImage decode_indexed_png(std::span<const std::uint8_t> bytes, const std::string& name, int width, int height);
// Throws std::runtime_error with "NAME: reason" when bytes do not hold a PNG header.
PngHeader read_png_header(std::span<const std::uint8_t> bytes, const std::string& name);
// Decodes a PNG of any colour type and bit depth to 8-bit RGBA (opaque where it has no
// alpha). Its declared size is checked on the header: exactly width x height, or with
// at_most, at most that. Throws std::runtime_error with "NAME: reason".
RgbaImage decode_rgba_png(std::span<const std::uint8_t> bytes, const std::string& name, int width, int height,
                          bool at_most = false);
// Reads a 320 x 200 indexed PNG (at most kMaxPngBytes, a regular file: never a pipe).
IndexedImage read_indexed_png(const std::string& path);

// Encodes an 8-bit indexed PNG; writes it without destroying the file at path on failure
// (hostio::write_file). Throw std::runtime_error with the path and the reason.
std::vector<std::uint8_t> encode_indexed_png(const IndexedImage& image);
void write_indexed_png(const std::string& path, const IndexedImage& image);
// Encodes an 8-bit RGB PNG, or RGBA with alpha; writes it as write_indexed_png does.
std::vector<std::uint8_t> encode_rgba_png(const RgbaImage& image, bool alpha);
void write_rgba_png(const std::string& path, const RgbaImage& image, bool alpha);

// An 8-bit PNG level to the VGA DAC's 6 bits as round(v * 63 / 255): the inverse of
// pc::dac_to_8bit, so that every 6-bit level survives the round trip.
constexpr std::uint8_t dac8_to_6(std::uint8_t v) { return static_cast<std::uint8_t>((v * 63 + 127) / 255); }

} // namespace packer
