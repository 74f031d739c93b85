// The built-in image is the packer's output from the sources in vgaintro/data/, and the
// committed picture and font drawings are what tools/picturegen draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "testsupport/files.hpp"
#include "testsupport/temp_dir.hpp"
#include "tools/packer/pack.hpp"
#include "tools/packer/png_io.hpp"
#include "vgaintro/data/builtin.hpp"

namespace {

namespace fs = std::filesystem;

// Reads a directory from the named environment variable. When it is unset, the fallback is the
// compile-time source directory for "VOK_SOURCE_DIR" and the build directory for any other name.
fs::path from_env(const char* name) {
    if (const char* dir = std::getenv(name)) return dir;
    return std::string(name) == "VOK_SOURCE_DIR" ? VOK_SOURCE_DIR_FALLBACK : VOK_BUILD_DIR_FALLBACK;
}

using testsupport::read_file;

// Packs the committed sources named by settings.txt and compares each packed block byte for byte
// with the built-in one; the four-iterator std::equal also fails when the lengths differ.
TEST(ShippedSources, BuiltInImageIsThePackedSources) {
    const packer::Blocks b = packer::pack((from_env("VOK_SOURCE_DIR") / "vgaintro/data/settings.txt").string());
    const auto font = vgaintro::data::builtin_font();
    const auto intro = vgaintro::data::builtin_intro_data();
    const auto picture = vgaintro::data::builtin_picture();
    EXPECT_TRUE(std::equal(font.begin(), font.end(), b.font.begin(), b.font.end()));
    EXPECT_TRUE(std::equal(intro.begin(), intro.end(), b.intro.begin(), b.intro.end()));
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), b.picture.begin(), b.picture.end()));
}

// Runs picturegen into a temporary directory and compares its output with the committed files: the
// title picture by indexed pixels and palette length, the font drawing as text, and the showcase
// files by decoded RGBA.
TEST(ShippedSources, PictureAndFontAreWhatTheGeneratorDraws) {
    const testsupport::TempDir temp;
    const fs::path out = temp.path;
    const fs::path tool = from_env("VOK_BUILD_DIR") / "tools/picturegen/picturegen";
    // Each path is wrapped in single quotes so that spaces in it reach the tool as part of one
    // shell argument.
    const std::string command = std::string("'") + tool.string() + "' title '" + (out / "picture.png").string() + "' '" +
                                (out / "font.txt").string() + "'";
    // std::system gives 0 here only when the tool exited with status 0; on failure the command is
    // printed to help rerun it.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const fs::path data = from_env("VOK_SOURCE_DIR") / "vgaintro/data";
    const packer::IndexedImage drawn = packer::read_indexed_png((out / "picture.png").string());
    const packer::IndexedImage committed = packer::read_indexed_png((data / "picture.png").string());
    EXPECT_EQ(drawn.pixels, committed.pixels);
    EXPECT_EQ(drawn.palette.size(), committed.palette.size());
    EXPECT_EQ(read_file(out / "font.txt"), read_file(data / "font.txt"));

    // The showcase: a truecolour picture and the palette strip of its reserved colours.
    const std::string showcase = std::string("'") + tool.string() + "' showcase '" + (out / "showcase.png").string() + "' '" +
                                 (out / "strip.png").string() + "'";
    ASSERT_EQ(std::system(showcase.c_str()), 0) << showcase;
    const fs::path committed_showcase = from_env("VOK_SOURCE_DIR") / "vgaintro/showcase";
    // Each pair holds the drawn file name and the name of the committed file it must match.
    for (const auto& [drawn_file, committed_file] : {std::pair{"showcase.png", "picture.png"}, std::pair{"strip.png", "palette-strip.png"}}) {
        const auto drawn_bytes = read_file(out / drawn_file), committed_bytes = read_file(committed_showcase / committed_file);
        // Views the string's bytes as unsigned 8-bit values without copying; the span is valid
        // only while the string it points into lives.
        const auto bytes = [](const std::string& s) { return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
        // Both files are decoded at the committed file's width and height, so the comparison is of
        // the same number of pixels.
        const packer::PngHeader header = packer::read_png_header(bytes(committed_bytes), committed_file);
        EXPECT_EQ(packer::decode_rgba_png(bytes(drawn_bytes), drawn_file, header.width, header.height).rgba,
                  packer::decode_rgba_png(bytes(committed_bytes), committed_file, header.width, header.height).rgba)
            << committed_file;
    }
}

} // namespace
