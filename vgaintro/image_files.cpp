/*
 * Reads and writes a data image as the files font.bin, introdata.bin and picture.bin in one
 * directory. Failures are thrown as ImageReadError: kExitBadImage when a file has the wrong size,
 * and kExitNoImage when a file cannot be read or written.
 */
#include "vgaintro/image_files.hpp"

#include "hostio/hostio.hpp"
#include "vgaintro/data/layout.hpp"

namespace vgaintro {
namespace {

// Example: a 100-byte font.bin gives "font.bin size in bytes = 100 breaks the limit: exactly
// 64000".
ImageReadError wrong_size(const std::filesystem::path& path, std::uintmax_t size, std::size_t expected_size) {
    return ImageReadError{kExitBadImage, path.filename().string() + " size in bytes = " + std::to_string(size) +
                                             " breaks the limit: exactly " + std::to_string(expected_size)};
}

// A block file: a regular file of exactly its block's size. A named pipe or a device is
// refused before anything waits on it or reads without end.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path, std::size_t expected_size) {
    try {
        std::vector<std::uint8_t> bytes = hostio::read_regular_file(path.string(), expected_size);
        // A file shorter than its block comes back short and is reported here as a wrong size.
        if (bytes.size() != expected_size) throw wrong_size(path, bytes.size(), expected_size);
        return bytes;
    } catch (const hostio::ReadError& e) {
        // When the reader stops because the file is too large, the real size is looked up for the
        // message. If that lookup fails, the error falls through to "cannot read".
        if (e.kind == hostio::ReadError::Kind::TooLarge) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(path, ec);
            if (!ec) throw wrong_size(path, size, expected_size);
        }
        throw ImageReadError{kExitNoImage, "cannot read " + e.message};
    }
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::string error;
    if (!hostio::write_file(path.string(), bytes.data(), bytes.size(), error))
        throw ImageReadError{kExitNoImage, "cannot write " + error};
}

} // namespace

ImageBlocks ReadImageDir(const std::filesystem::path& dir) {
    // The elements of a braced list are evaluated left to right, so the files are read in the
    // order font, intro, picture, and the first one that fails stops the read.
    return {ReadFile(dir / "font.bin", layout::font::kSize), ReadFile(dir / "introdata.bin", layout::intro::kSize),
            ReadFile(dir / "picture.bin", layout::picture::kSize)};
}

void WriteImageDir(const std::filesystem::path& dir, const ImageBlocks& image) {
    WriteFile(dir / "font.bin", image.font);
    WriteFile(dir / "introdata.bin", image.intro);
    WriteFile(dir / "picture.bin", image.picture);
}

} // namespace vgaintro
