#pragma once
// A truecolour picture reduced to the VGA's 256 colours of 6 bits, with libimagequant.
//
// Reserved colours keep their palette indices: a pixel whose colour is exactly a reserved one
// (8 bits a channel, as the strip gives it) takes that colour's index, the first where a colour
// stands twice; every other pixel is quantised into the indices that no reserve holds, and
// never takes a reserved index, so a range that the scroll text rotates moves only the pixels
// painted in its colours.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/packer/png_io.hpp"

namespace packer {

struct ReservedColours {
    int first = 0;               // palette index of colours[0]
    std::vector<Rgb8> colours;   // in palette order
};

struct Quantised {
    std::array<std::uint8_t, 768> palette{};  // 6-bit DAC levels, R G B for each of 256 entries
    std::vector<std::uint8_t> pixels;         // indices, row by row
    int colours = 0;                          // entries chosen by the quantiser
    // libimagequant's own measures of the result, on its scale (see mean_square_error):
    // liq_get_quantization_error, and liq_get_remapping_error of the remap that gave the
    // pixels (negative when it gives none).
    double quantiser_error = 0, remapping_error = -1;
};

// The picture (width x height, opaque RGBA: transparency is already laid over black).
// dither: 0 (none) to 1 (full). Throws SourceError naming `name` when some pixel needs a
// quantised colour but the reserves hold all 256 indices.
Quantised quantise(const RgbaImage& picture, const std::vector<ReservedColours>& reserved, double dither,
                   const std::string& name);

// A picture with an alpha channel laid over black, as the screen shows it.
void over_black(RgbaImage& picture);

// Scales a picture to width x height: stretch (fills, the shape may change), contain (the
// whole picture, black bars fill the rest) or cover (fills, the middle is kept and the rest
// cut off). Each pixel of the result averages the source area it covers.
RgbaImage fit_picture(const RgbaImage& picture, const std::string& mode, int width, int height);

// The mean square error between an opaque picture and the colours shown for it (8-bit RGB,
// 3 bytes a pixel), on libimagequant's scale, which liq_get_quantization_error uses: each
// level taken to its internal gamma 0.5499 from sRGB's 0.45455 as a fraction of 1, the squares
// of the differences summed over R, G and B, averaged over the pixels and multiplied by
// 65536 / 6 (about the mean square error of one channel in 0..255 levels).
double mean_square_error(const RgbaImage& picture, const std::vector<std::uint8_t>& shown_rgb);

} // namespace packer
