// picturegen: draws the title picture of the shipped intro and the drawings of its scroller
// font, and writes them as the packer's sources.
//   picturegen title PICTURE.png FONT.txt
//   picturegen showcase PICTURE.png STRIP.png
// The showcase is written as an artist would give it: a truecolour picture, and a palette
// strip with the colours that keep their indices (reserve lines in its settings), one row a
// range: the scroller font's 0..40, then the cycling ranges 73..104, 105..120, 121..136 and
// 137..152.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <exception>
#include <string>

#include "pc/vga.hpp"
#include "tools/packer/png_io.hpp"
#include "tools/picturegen/canvas.hpp"
#include "tools/picturegen/font.hpp"
#include "tools/picturegen/showcase.hpp"
#include "tools/picturegen/title.hpp"

namespace {

packer::IndexedImage to_image(const picturegen::Canvas& canvas, const picturegen::Palette& palette) {
    packer::IndexedImage image;
    image.width = picturegen::Canvas::kWidth;
    image.height = picturegen::Canvas::kHeight;
    image.pixels = canvas.pixels;
    for (const picturegen::Rgb6& c : palette.entries()) {
        auto level = [](double v) {
            const long six = std::lround(v < 0 ? 0 : (v > 63 ? 63 : v));
            return pc::dac_to_8bit(static_cast<std::uint8_t>(six));
        };
        image.palette.push_back({level(c.r), level(c.g), level(c.b)});
    }
    image.palette.resize(256);
    return image;
}

struct Range {
    int first, last;
};
constexpr Range kShowcaseReserved[] = {{0, 40}, {73, 104}, {105, 120}, {121, 136}, {137, 152}};

std::uint32_t rgb_key(packer::Rgb8 c) { return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b; }

// The 8-bit levels that the DAC takes to `level`, the nearest to dac_to_8bit(level) first.
std::vector<std::uint8_t> spellings(std::uint8_t level) {
    std::vector<std::uint8_t> out;
    for (int v = 0; v < 256; ++v)
        if (packer::dac8_to_6(static_cast<std::uint8_t>(v)) == level) out.push_back(static_cast<std::uint8_t>(v));
    const int centre = pc::dac_to_8bit(level);
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return std::abs(a - centre) < std::abs(b - centre); });
    return out;
}

// The truecolour showcase and its strip. A cycling range repeats its colours, and a pixel of a
// truecolour picture names only its colour: each reserved index is given an 8-bit colour of
// its own that the DAC shows as the index's 6-bit colour, so the packer gives every pixel its
// index back and the show is the same.
void write_showcase(const packer::IndexedImage& indexed, const std::string& picture_path, const std::string& strip_path) {
    std::vector<packer::Rgb8> colour = indexed.palette;
    std::set<std::uint32_t> used;
    std::vector<bool> reserved(256);
    for (const Range& r : kShowcaseReserved)
        for (int i = r.first; i <= r.last; ++i) reserved[static_cast<std::size_t>(i)] = true;
    for (std::uint8_t i : indexed.pixels)
        if (!reserved[i]) used.insert(rgb_key(colour[i]));
    for (const Range& r : kShowcaseReserved)
        for (int i = r.first; i <= r.last; ++i) {
            packer::Rgb8& c = colour[static_cast<std::size_t>(i)];
            const auto rs = spellings(packer::dac8_to_6(c.r)), gs = spellings(packer::dac8_to_6(c.g)), bs = spellings(packer::dac8_to_6(c.b));
            bool found = false;
            for (std::size_t sum = 0; sum < rs.size() + gs.size() + bs.size() && !found; ++sum)
                for (std::size_t a = 0; a < rs.size() && !found; ++a)
                    for (std::size_t b = 0; b < gs.size() && !found; ++b) {
                        if (a + b > sum || sum - a - b >= bs.size()) continue;
                        const packer::Rgb8 candidate{rs[a], gs[b], bs[sum - a - b]};
                        if (used.insert(rgb_key(candidate)).second) {
                            c = candidate;
                            found = true;
                        }
                    }
            if (!found) throw std::logic_error("no 8-bit colour of its own left for showcase colour " + std::to_string(i));
        }
    packer::RgbaImage picture;
    picture.width = indexed.width;
    picture.height = indexed.height;
    for (std::uint8_t i : indexed.pixels) picture.rgba.insert(picture.rgba.end(), {colour[i].r, colour[i].g, colour[i].b, 255});
    packer::write_rgba_png(picture_path, picture, false);

    packer::RgbaImage strip;
    strip.width = 41;
    strip.height = static_cast<int>(std::size(kShowcaseReserved));
    strip.rgba.assign(static_cast<std::size_t>(strip.width * strip.height) * 4, 0);
    for (std::size_t row = 0; row < std::size(kShowcaseReserved); ++row)
        for (int i = kShowcaseReserved[row].first; i <= kShowcaseReserved[row].last; ++i) {
            const packer::Rgb8 c = colour[static_cast<std::size_t>(i)];
            std::uint8_t* px = &strip.rgba[(row * 41 + static_cast<std::size_t>(i - kShowcaseReserved[row].first)) * 4];
            px[0] = c.r;
            px[1] = c.g;
            px[2] = c.b;
        }
    for (std::size_t i = 3; i < strip.rgba.size(); i += 4) strip.rgba[i] = 255;
    packer::write_rgba_png(strip_path, strip, false);
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    try {
        picturegen::Palette palette;
        picturegen::Canvas canvas;
        if (what == "title" && argc == 4) {
            const picturegen::TitleRamps ramps = picturegen::title_palette(palette);
            picturegen::draw_title(canvas, ramps);
            packer::write_indexed_png(argv[2], to_image(canvas, palette));
            picturegen::write_font_drawings(argv[3], ramps);
            return 0;
        }
        if (what == "showcase" && argc == 4) {
            picturegen::draw_showcase(canvas, palette);
            write_showcase(to_image(canvas, palette), argv[2], argv[3]);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "picturegen: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: picturegen title PICTURE.png FONT.txt | picturegen showcase PICTURE.png STRIP.png\n");
    return 64;
}
