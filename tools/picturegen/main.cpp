// picturegen: draws the title picture of the shipped intro and the drawings of its scroller
// font, and writes them as the packer's sources.
//   picturegen title PICTURE.png FONT.txt
//   picturegen showcase PICTURE.png
#include <cmath>
#include <cstdio>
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
        if (what == "showcase" && argc == 3) {
            picturegen::draw_showcase(canvas, palette);
            packer::write_indexed_png(argv[2], to_image(canvas, palette));
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "picturegen: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: picturegen title PICTURE.png FONT.txt | picturegen showcase PICTURE.png\n");
    return 64;
}
