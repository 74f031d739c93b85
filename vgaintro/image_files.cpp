#include "vgaintro/image_files.hpp"

#include <fstream>

#include "vgaintro/data/layout.hpp"

namespace vgaintro {
namespace {

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path, std::size_t expected_size) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) throw ImageReadError{kExitNoImage, "cannot read " + path.string()};
    if (size != expected_size)
        throw ImageReadError{kExitBadImage, path.filename().string() + " size in bytes = " + std::to_string(size) +
                                                " breaks the limit: exactly " + std::to_string(expected_size)};
    std::vector<std::uint8_t> bytes(expected_size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw ImageReadError{kExitNoImage, "cannot read " + path.string()};
    return bytes;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw ImageReadError{kExitNoImage, "cannot write " + path.string()};
}

} // namespace

ImageBlocks ReadImageDir(const std::filesystem::path& dir) {
    return {ReadFile(dir / "font.bin", layout::font::kSize), ReadFile(dir / "introdata.bin", layout::intro::kSize),
            ReadFile(dir / "picture.bin", layout::picture::kSize)};
}

void WriteImageDir(const std::filesystem::path& dir, const ImageBlocks& image) {
    WriteFile(dir / "font.bin", image.font);
    WriteFile(dir / "introdata.bin", image.intro);
    WriteFile(dir / "picture.bin", image.picture);
}

} // namespace vgaintro
