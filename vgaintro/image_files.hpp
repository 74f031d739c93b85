#pragma once
// A data image as three byte blocks, from files or from the built-in image.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vgaintro {

struct ImageBlocks {
    std::vector<std::uint8_t> font, intro, picture;
};

inline constexpr int kExitBadImage = 65;  // the image breaks a limit of its layout
inline constexpr int kExitNoImage = 66;   // a file of the image cannot be read

// Thrown when the files of an image cannot be read or have the wrong size.
struct ImageReadError {
    int exit_code;
    std::string message;
};

// font.bin (FontPicture, 64,000 bytes), introdata.bin (IntroData, 30,328 bytes) and
// picture.bin (PictureBlock, 64,784 bytes, lead-in included) from dir.
ImageBlocks ReadImageDir(const std::filesystem::path& dir);

// Writes the three files into dir (which must exist).
void WriteImageDir(const std::filesystem::path& dir, const ImageBlocks& image);

} // namespace vgaintro
