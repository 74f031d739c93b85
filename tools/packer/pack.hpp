#pragma once
// From sources to the three blocks of an intro's data image, and back.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/packer/settings.hpp"

namespace packer {

struct Blocks {
    std::vector<std::uint8_t> font;     // FontPicture, 64,000 bytes   (font.bin)
    std::vector<std::uint8_t> intro;    // IntroData, 30,328 bytes     (introdata.bin)
    std::vector<std::uint8_t> picture;  // PictureBlock, 64,784 bytes  (picture.bin)
};

// Reads the settings file and the sources it names, builds the blocks and holds them
// against every limit of the layout. Throws SourceError.
Blocks pack(const std::string& settings_path);

// Reads font.bin, introdata.bin and picture.bin from dir. Throws SourceError.
Blocks read_blocks(const std::string& dir);
void write_blocks(const Blocks& blocks, const std::string& dir);

// Writes sources that pack back into the same blocks: settings.txt, scroll.txt, font.txt,
// picture.png and end.bin in dir.
void unpack(const Blocks& blocks, const std::string& dir);
Settings settings_of(const Blocks& blocks);

// A C++ source that defines the accessors of vgaintro/data/builtin.hpp over these blocks.
std::string builtin_source(const Blocks& blocks);

} // namespace packer
