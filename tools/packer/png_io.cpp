/*
 * Reads and writes PNG pictures in memory through libpng: reads take their bytes from a span, and
 * writes collect into a vector. Every read goes through read_png. It checks the signature, builds
 * a read struct whose allocations and chunks are capped at kMaxPngBytes and reads the header. It
 * then runs a per-format lambda that checks the declared size before read_rows allocates and
 * decodes the rows. Any libpng error becomes an exception in png_fail and is rethrown with the
 * file name in front. Writes go through encode_png, which emits header, optional palette and rows
 * from a row callback; write_png_file then hands the finished bytes to hostio::write_file.
 */
#include "tools/packer/png_io.hpp"

#include "tools/packer/errors.hpp"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "hostio/hostio.hpp"

namespace packer {
namespace {

// libpng's error handler must not return: throwing here carries libpng's message to the catch in
// read_png or encode_png.
[[noreturn]] void png_fail(png_structp, png_const_charp message) { throw std::runtime_error(message); }

// Warnings are dropped, so a file that libpng can still read is accepted without comment.
void png_warn(png_structp, png_const_charp) {}

// Any single request above kMaxPngBytes gets null, so a header that declares a huge buffer fails
// inside libpng instead of reserving that memory.
png_voidp bounded_malloc(png_structp, png_alloc_size_t size) {
    return size > kMaxPngBytes ? nullptr : std::malloc(size);
}

void plain_free(png_structp, png_voidp p) { std::free(p); }

// A cursor over the PNG bytes: at counts the bytes already handed to libpng and never exceeds
// bytes.size().
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t n) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Written as a comparison with the remaining bytes so that nothing wraps, since at <= size. A
    // truncated file ends in png_error, which png_fail turns into an exception.
    if (n > reader->bytes.size() - reader->at) png_error(png, "the file ends inside the image");
    std::memcpy(out, reader->bytes.data() + reader->at, n);
    reader->at += n;
}

// Appends each piece libpng produces to the vector given to png_set_write_fn, so the output grows
// in file order.
void write_to_memory(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// There is nothing to flush in memory, but libpng takes a flush callback alongside the write
// callback.
void flush_memory(png_structp) {}

// For example, limit("width", 640, 320) gives "picture width = 640 breaks the limit: exactly 320".
std::string limit(const char* what, png_uint_32 value, int wanted) {
    return std::string("picture ") + what + " = " + std::to_string(value) + " breaks the limit: exactly " +
           std::to_string(wanted);
}

std::string at_most_limit(const char* what, png_uint_32 value, int wanted) {
    return std::string("picture ") + what + " = " + std::to_string(value) + " breaks the limit: at most " +
           std::to_string(wanted);
}

// A read struct whose allocations are bounded.
png_structp bounded_read_struct(const std::string& name) {
    // The _2 constructor installs bounded_malloc and plain_free for libpng's own allocations.
    // png_fail makes any failure inside it throw.
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_warn, nullptr,
                                               bounded_malloc, plain_free);
    if (!png) throw std::runtime_error(name + ": out of memory");
    // Also caps the memory of any one chunk libpng keeps, such as text or a colour profile, at
    // kMaxPngBytes.
    png_set_chunk_malloc_max(png, kMaxPngBytes);
    return png;
}

// Reads a PNG from memory: read(png, info) runs after the header has been read; a failure
// names the file. Nothing libpng keeps for a picture of a file within kMaxPngBytes needs
// more than that: a chunk that declares gigabytes is refused instead of allocated.
template <class Read>
void read_png(std::span<const std::uint8_t> bytes, const std::string& name, Read read) {
    // The 8-byte signature is checked before libpng is set up, so any non-PNG input gets one plain
    // message.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) throw std::runtime_error(name + ": not a PNG file");
    png_structp png = bounded_read_struct(name);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{bytes};
    try {
        // The info check sits inside the try so that png is destroyed when it fails.
        if (!info) throw std::runtime_error("out of memory");
        png_set_read_fn(png, &reader, read_from_memory);
        png_read_info(png, info);
        read(png, info);
    } catch (const std::exception& e) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error(name + ": " + e.what());
    }
    png_destroy_read_struct(&png, &info, nullptr);
}

// The rows after the transformations asked for, stride bytes each, into out.
void read_rows(png_structp png, png_infop info, std::vector<std::uint8_t>& out, std::size_t stride, int height) {
    // Applies the transformations requested before it, so rowbytes is the size after unpacking.
    // Examples: 320 for a packed 4-bit palette image, 1280 for a 320-wide RGBA one. A mismatch
    // stops here, before libpng writes rows of another size into out.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != stride) throw std::runtime_error("unexpected row size after unpacking");
    out.resize(stride * static_cast<std::size_t>(height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = out.data() + y * stride;
    // With interlace handling set, the whole image is read in one call and each row is complete.
    png_read_image(png, rows.data());
    // Also reads the chunks after the image data, so a file cut off after its last row still
    // fails.
    png_read_end(png, nullptr);
}

} // namespace

PngHeader read_png_header(std::span<const std::uint8_t> bytes, const std::string& name) {
    PngHeader header;
    read_png(bytes, name, [&](png_structp png, png_infop info) {
        // Clamped to 2^30 so the value fits an int. No rows are decoded: the lambda only reads the
        // header.
        header.width = static_cast<int>(std::min<png_uint_32>(png_get_image_width(png, info), 1u << 30));
        header.height = static_cast<int>(std::min<png_uint_32>(png_get_image_height(png, info), 1u << 30));
        header.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    });
    return header;
}

RgbaImage decode_rgba_png(std::span<const std::uint8_t> bytes, const std::string& name, int width, int height,
                          bool at_most) {
    RgbaImage image;
    read_png(bytes, name, [&](png_structp png, png_infop info) {
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        // With at_most a smaller picture passes: limits of 2048 x 2048 accept 1024 x 768, while
        // without it only exactly 2048 x 2048 would.
        if (at_most) {
            if (w > static_cast<png_uint_32>(width)) throw std::runtime_error(at_most_limit("width", w, width));
            if (h > static_cast<png_uint_32>(height)) throw std::runtime_error(at_most_limit("height", h, height));
        } else {
            if (w != static_cast<png_uint_32>(width)) throw std::runtime_error(limit("width", w, width));
            if (h != static_cast<png_uint_32>(height)) throw std::runtime_error(limit("height", h, height));
        }
        image.width = static_cast<int>(w);
        image.height = static_cast<int>(h);
        // Every colour type and depth to 8-bit RGBA.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        read_rows(png, info, image.rgba, static_cast<std::size_t>(image.width) * 4, image.height);
    });
    return image;
}

IndexedImage decode_indexed_png(std::span<const std::uint8_t> bytes, const std::string& name, int width, int height) {
    IndexedImage image;
    read_png(bytes, name, [&](png_structp png, png_infop info) {
        if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE)
            throw std::runtime_error("not an indexed (palette) image: save it with a palette of at most 256 "
                                     "colours, e.g. convert IN.png -colors 256 PNG8:OUT.png (ImageMagick), "
                                     "or Image > Mode > Indexed in GIMP");
        // The declared size, before any row is decoded or allocated.
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        if (w != static_cast<png_uint_32>(width)) throw std::runtime_error(limit("width", w, width));
        if (h != static_cast<png_uint_32>(height)) throw std::runtime_error(limit("height", h, height));
        image.width = width;
        image.height = height;
        // Expands 1-, 2- and 4-bit indices to one byte each, so each row is width bytes as
        // read_rows checks.
        if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
        png_set_interlace_handling(png);
        png_colorp colours = nullptr;
        int count = 0;
        // The palette is copied as stored, count entries in file order.
        png_get_PLTE(png, info, &colours, &count);
        for (int i = 0; i < count; ++i) image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
        read_rows(png, info, image.pixels, static_cast<std::size_t>(width), height);
    });
    return image;
}

IndexedImage read_indexed_png(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    try {
        // Capped at kMaxPngBytes, and the hostio error is rethrown as the packer's ReadFailure
        // with the same message.
        bytes = hostio::read_regular_file(path, kMaxPngBytes);
    } catch (const hostio::ReadError& e) {
        throw ReadFailure(e.message);
    }
    // Fixed at 320 x 200, the size the picture must have.
    return decode_indexed_png(bytes, path, 320, 200);
}

namespace {

// One PNG of 8-bit samples in memory: the header (and palette, if given), then each row
// that row(y) points at.
template <class Row>
std::vector<std::uint8_t> encode_png(int width, int height, int colour_type, const std::vector<png_color>* palette,
                                     bool filler, Row row) {
    std::vector<std::uint8_t> out;
    // Uses libpng's default allocator; errors still throw through png_fail.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_warn);
    if (!png) throw std::runtime_error("out of memory");
    png_infop info = png_create_info_struct(png);
    try {
        if (!info) throw std::runtime_error("out of memory");
        png_set_write_fn(png, &out, write_to_memory, flush_memory);
        // Always 8 bits a sample and never interlaced, so each row(y) is a plain array of width
        // samples.
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colour_type,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (palette) png_set_PLTE(png, info, palette->data(), static_cast<int>(palette->size()));
        png_write_info(png, info);
        // Set after png_write_info: with an RGB colour type, libpng drops the fourth byte of each
        // 4-byte pixel passed in. This lets encode_rgba_png hand RGBA rows to an RGB file.
        if (filler) png_set_filler(png, 0, PNG_FILLER_AFTER);  // rows are given as RGBA
        for (int y = 0; y < height; ++y) png_write_row(png, row(y));
        png_write_end(png, nullptr);
    } catch (...) {
        png_destroy_write_struct(&png, &info);
        throw;
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// Encodes and writes whole, naming the path in any failure.
template <class Encode>
void write_png_file(const std::string& path, Encode encode) {
    std::vector<std::uint8_t> bytes;
    try {
        // Only encoding failures get the path in front; the write's own error string is thrown as
        // hostio fills it.
        bytes = encode();
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    std::string error;
    if (!hostio::write_file(path, bytes.data(), bytes.size(), error)) throw std::runtime_error(error);
}

} // namespace

std::vector<std::uint8_t> encode_indexed_png(const IndexedImage& image) {
    // A PNG palette holds 1 to 256 entries.
    if (image.palette.empty() || image.palette.size() > 256) throw std::runtime_error("a palette needs 1 to 256 colours");
    // This keeps every row(y) pointer inside pixels: 320 x 200 needs exactly 64,000 bytes.
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        throw std::runtime_error("the pixels do not match the width and height");
    std::vector<png_color> colours;
    for (const Rgb8& c : image.palette) colours.push_back({c.r, c.g, c.b});
    return encode_png(image.width, image.height, PNG_COLOR_TYPE_PALETTE, &colours, false, [&](int y) {
        return image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    });
}

void write_indexed_png(const std::string& path, const IndexedImage& image) {
    write_png_file(path, [&] { return encode_indexed_png(image); });
}

std::vector<std::uint8_t> encode_rgba_png(const RgbaImage& image, bool alpha) {
    if (image.width < 1 || image.height < 1 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        throw std::runtime_error("the pixels do not match the width and height");
    // Without alpha the file is RGB, and the filler drops each pixel's alpha byte; with it, all
    // four bytes are written.
    return encode_png(image.width, image.height, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, nullptr, !alpha,
                      [&](int y) {
                          return image.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 4;
                      });
}

void write_rgba_png(const std::string& path, const RgbaImage& image, bool alpha) {
    write_png_file(path, [&] { return encode_rgba_png(image, alpha); });
}

} // namespace packer
