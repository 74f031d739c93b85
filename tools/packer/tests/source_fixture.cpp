/*
 * Builds a small, valid set of intro sources in the fixture's temporary directory: settings that
 * point at the other files, an eight-row font with three glyphs, a scroll text, a 4000-byte end
 * screen and a 320 x 200 indexed picture whose pixels all use colour 1. Tests change one file
 * through write, or one setting through set, before packing.
 */
#include "tools/packer/tests/source_fixture.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/packer/png_io.hpp"

namespace packer::testing {
namespace {

std::string glyph(const std::string& name, char ink) {
    std::string out = "glyph " + name + "\n";
    // Each glyph row is a dot followed by six cells; rows 0 and 7 (y % 7 == 0) use the ink
    // character and the others use dots.
    for (int y = 0; y < 8; ++y) out += std::string(1, '.') + std::string(6, y % 7 == 0 ? ink : '.') + "\n";
    return out;
}

} // namespace

SourceDir::SourceDir() {
    write("settings.txt",
          "picture = picture.png\nfont = font.txt\ntext = scroll.txt\nend_screen = end.bin\n"
          "ident = \"TEST\"\npre_effect = none\nentry_effect = at-once\nexit_effect = none\n"
          "scroll_height = 8\nglyph_width = 8\nscroll_speed = 2\nexit_tiles = rows\n");
    write("font.txt", "height 8\ncell 8\ncolour . 0\ncolour # 1\ncolour + 2\n" + glyph("A a", '#') + glyph("B", '+') +
                          glyph("space", '.'));
    write("scroll.txt", "AB ab{restart}\n");
    write("end.bin", std::string(4000, '\x07'));
    IndexedImage picture;
    picture.width = 320;
    picture.height = 200;
    picture.palette = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}};
    picture.pixels.assign(64'000, 1);
    write_indexed_png(path("picture.png").string(), picture);
}

void SourceDir::write(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary) << content;
}

void SourceDir::set(const std::string& key, const std::string& value) const {
    std::ifstream in(path("settings.txt"));
    std::ostringstream out;
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        // rfind at position 0 tests for a prefix, so only lines that start with "key =" are
        // replaced, and every such line is replaced.
        if (line.rfind(key + " =", 0) == 0) {
            line = key + " = " + value;
            found = true;
        }
        out << line << '\n';
    }
    if (!found) out << key << " = " << value << '\n';
    write("settings.txt", out.str());
}

std::filesystem::path source_dir() {
    const char* dir = std::getenv("VOK_SOURCE_DIR");
    // Uses the environment variable when it is set, otherwise the built-in fallback.
    return dir ? dir : VOK_SOURCE_DIR_FALLBACK;
}

} // namespace packer::testing
