#pragma once
// From sources to the three blocks of an intro's data image, and back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/packer/settings.hpp"

namespace packer {

struct Blocks {
    std::vector<std::uint8_t> font;     // FontPicture, 64,000 bytes   (font.bin)
    std::vector<std::uint8_t> intro;    // IntroData, 30,328 bytes     (introdata.bin)
    std::vector<std::uint8_t> picture;  // PictureBlock, 64,784 bytes  (picture.bin)

    bool operator==(const Blocks&) const = default;
};

// The largest sources read (the others have their own: kMaxFontSourceBytes, kMaxPngBytes,
// and the end screen its 4,000 bytes). Anything in place of a source that is not a regular
// file (a named pipe, a device, a directory) is refused, never read.
inline constexpr std::size_t kMaxSettingsBytes = 64u << 10;
inline constexpr std::size_t kMaxScrollTextBytes = 256u << 10;  // 4,000 bytes of text in markup

// What packing a picture that is not an indexed 320 x 200 one did: its quantisation.
struct PictureReport {
    bool quantised = false;
    int colours = 0;   // chosen by the quantiser
    int reserved = 0;  // held by reserve lines
    // Mean square errors on libimagequant's scale (quantise.hpp, mean_square_error): the
    // quantiser's liq_get_quantization_error and liq_get_remapping_error, and the packed
    // picture as the VGA shows it against the (fitted) source.
    double quantiser_error = 0, remapping_error = -1, error = 0;
};

// Reads the settings file and the sources it names, builds the blocks and holds them
// against every limit of the layout. Throws SourceError. What packs but shows flaws on the
// screen goes to `warnings`, each "FILE: what" (a glyph that shows columns of a neighbour's
// drawing, a scroll speed at which glyphs stand further apart than glyph_width).
// With `report`, also says how a picture was quantised.
Blocks pack(const std::string& settings_path, std::vector<std::string>* warnings = nullptr,
            PictureReport* report = nullptr);

// Reads font.bin, introdata.bin and picture.bin from dir. Throws SourceError.
Blocks read_blocks(const std::string& dir);
// Each file is replaced only once it is written whole (hostio::write_file). Throws SourceError.
void write_blocks(const Blocks& blocks, const std::string& dir);

// Writes sources that pack back into start_state(blocks): settings.txt, scroll.txt,
// font.txt, picture.png and end.bin in dir. Throws SourceError.
void unpack(const Blocks& blocks, const std::string& dir);
Settings settings_of(const Blocks& blocks);

// The image as it would start, which is what its unpacked sources pack into: the working
// storage of IntroData at its start values (no show in progress: TextIndex FFFFh, no colour
// ranges, and ScrollSpeed the speed that the next pass of the text starts with), and the
// bytes that no code reads as pack writes them.
Blocks start_state(const Blocks& blocks);
// What check and unpack say about an image whose sources cannot give it back byte for byte:
// the fields that differ from start_state, and a limit that the start state breaks.
std::vector<std::string> round_trip_notes(const Blocks& blocks);

// A C++ source that defines the accessors of vgaintro/data/builtin.hpp over these blocks.
std::string builtin_source(const Blocks& blocks);

// Writes a file of the packer's output without destroying what stood there on failure.
// Throws SourceError.
void write_output(const std::string& path, const std::string& bytes);

} // namespace packer
