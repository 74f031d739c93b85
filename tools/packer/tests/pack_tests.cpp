/*
 * Tests for `pack` and its neighbours. Each test starts from a fresh `SourceDir` fixture of
 * sources, packs it into font, intro and picture blocks, and checks the result: block sizes,
 * fields read through the layout, and the bytes where neighbouring blocks must agree. Other tests
 * break one source at a time and compare the `SourceError` text, unpack the shipped and showcase
 * sources and pack them again byte for byte, and write the blocks to a directory and read them
 * back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "tools/packer/errors.hpp"
#include "testsupport/files.hpp"
#include "tools/packer/pack.hpp"
#include "tools/packer/png_io.hpp"
#include "tools/packer/tests/source_fixture.hpp"
#include "vgaintro/data/layout.hpp"

namespace packer {
namespace {

namespace L = vgaintro::layout;
namespace I = vgaintro::layout::intro;
using testing::SourceDir;

// The three sizes are fixed by the layout, so any change to a block's length fails here before the
// field checks run.
TEST(Pack, BuildsTheThreeBlocksWithTheirOverlaps) {
    SourceDir dir;
    const Blocks b = pack(dir.settings());
    ASSERT_EQ(b.font.size(), 64'000u);
    ASSERT_EQ(b.intro.size(), 30'328u);
    ASSERT_EQ(b.picture.size(), 64'784u);
    const L::ConstRef d(b.intro.data());
    // A show that has not begun stands at these start values: no text read yet and no colour range
    // active.
    EXPECT_EQ(d.get(I::TextIndex), 0xFFFF);
    EXPECT_EQ(d.get(I::LastRange), -1);
    EXPECT_EQ(d.get(I::ScrollSpeed), 2);
    EXPECT_EQ(d.get(I::GlyphOffsets, 'B'), 8);
    EXPECT_EQ(d.get(I::GlyphOffsets, 'b'), 0);  // no glyph of its own
    // Six bytes are compared, so the packed text is the five fixture characters followed by the
    // restart code, 0xE7 (231); "{restart}" takes one byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.ptr(I::ScrollText)), 6), "AB ab\xE7");
    EXPECT_EQ(d.ptr(I::EndMessage)[0], 0x0A);
    EXPECT_EQ(d.ptr(I::EndMessage)[46], '$');
    // The picture's lead-in repeats the end screen's last 8 bytes; the font ends in the
    // (zero) first 7 bytes of IntroData.
    EXPECT_TRUE(std::equal(b.picture.begin(), b.picture.begin() + 8, d.ptr(I::EndScreen) + 3992));
    EXPECT_TRUE(std::all_of(b.picture.begin() + 8, b.picture.begin() + 16, [](int v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(b.font.end() - 7, b.font.end(), [](int v) { return v == 0; }));
    // 8-bit palette levels are taken to 6 bits.
    const L::ConstRef p(b.picture.data());
    // Three levels per colour, so entry 3 is colour 1's red (255 taken to 63) and entry 7 is
    // colour 2's green.
    EXPECT_EQ(p.ptr(L::picture::PicturePalette)[3], 63);
    EXPECT_EQ(p.ptr(L::picture::PicturePalette)[7], 0);
    EXPECT_EQ(p.ptr(L::picture::PicturePixels)[123], 1);
}

// Every limit of the layout, broken in the sources, stops the packer with the engine's message.
TEST(Pack, BadSourcesGiveTheLimitMessages) {
    // Each case edits a fresh fixture through `edit`, and `message` only has to appear somewhere
    // in the error text, since file names may lead it.
    struct Case {
        const char* what;
        std::function<void(const SourceDir&)> edit;
        const char* message;
    };
    // Both helpers return closures that copy their arguments, so each case keeps its own text or
    // key and value after the helper returns.
    auto text = [](std::string t) { return [t](const SourceDir& d) { d.write("scroll.txt", t); }; };
    auto setting = [](std::string k, std::string v) { return [k, v](const SourceDir& d) { d.set(k, v); }; };
    std::string pushes;
    // Each push takes four bytes, so the 21st starts at ScrollText[80] (20 x 4) and makes one
    // range more than the limit of 20.
    for (int i = 0; i < 21; ++i) pushes += "{push 1 9 0}";
    // Worked limit: 3998 'A's, a four-byte push and the one-byte restart make 4003 bytes against
    // the 4000 that ScrollText holds.
    const Case cases[] = {
        {"no restart", text("AB"), "scroll.txt: the text never reaches {restart}: end it with {restart}"},
        {"codes alone", text("{faster}{slower}{restart}"),
         "characters before the code 231 at ScrollText[2] = 0 breaks the limit: at least 1"},
        {"pop without push", text("{pop}A{restart}"),
         "active colour ranges before the code 251 at ScrollText[0] = 0 breaks the limit: at least 1"},
        {"speed below 0", text("{slower}{slower}{slower}A{restart}"),
         "ScrollSpeed after the code 243 at ScrollText[2] = -1 breaks the limit: at least 0"},
        {"empty range", text("{push 5 5 0}A{pop}{restart}"), "end of the code 250 at ScrollText[0] = 5 breaks the limit: at least first + 1 = 6"},
        {"21 ranges", text(pushes + "A{restart}"), "active colour ranges after the code 250 at ScrollText[80] = 21 breaks the limit: at most 20"},
        {"copy past 256", text("{copy 10 20 250}A{restart}"),
         "dest + (end - first) of the code 253 at ScrollText[0] = 260 breaks the limit: at most 256"},
        {"copy backwards", text("{copy 20 10 0}A{restart}"), "end of the code 253 at ScrollText[0] = 10 breaks the limit: greater than first = 20"},
        {"ranges left over", text("{push 1 5 0}A{restart}"), "change of the active colour ranges over one pass of ScrollText = 1 breaks the limit"},
        {"text too long", text(std::string(3998, 'A') + "{push 1 2 3}{restart}"), "ScrollText length = 4003 breaks the limit: at most 4000"},
        {"glyph width 0", setting("glyph_width", "0"), "GlyphWidth = 0 breaks the limit: at least 1"},
        {"buffer", setting("glyph_width", "2000"), "ScrollHeight x (320 + GlyphWidth) = 18560 breaks the limit: at most 18500"},
        {"window", setting("window_offset", "63000"), "ScrollWindowOffset + 320 x ScrollHeight = 65560 breaks the limit: at most 64000"},
        {"speed", setting("scroll_speed", "-1"), "ScrollSpeed = -1 breaks the limit: at least 0"},
        {"slide in", setting("slide_in_step", "7"), "SlideInStep = 7 breaks the limit: at least 1 and a divisor of 400"},
        {"slide out", setting("slide_out_step", "0"), "SlideOutStep = 0 breaks the limit: at least 1"},
        {"end screen length", setting("end_screen_length", "4001"), "EndScreenLength = 4001 breaks the limit: at most 4000"},
        {"tile row", setting("exit_tiles", "[0xA0" + [] { std::string s; for (int i = 0; i < 159; ++i) s += " 0"; return s; }() + "]"),
         "ExitTiles[0] row = 10 breaks the limit: 0 to 9"},
        {"glyph past the font",
         [](const SourceDir& d) {
             // The glyph's last byte lies at 61759 + 7 x 320 + 8 = 64007, past the 64000 bytes of
             // the font; 67 is 'C'.
             d.write("font.txt", "height 8\ncolour . 0\ncolour # 1\nglyph A\n#\n.\n.\n.\n.\n.\n.\n.\nglyph C at 61759\n" +
                                     std::string("#\n#\n#\n#\n#\n#\n#\n#\n"));
             d.write("scroll.txt", "AC{restart}");
         },
         "GlyphOffsets[67] + (ScrollHeight - 1) x 320 + GlyphWidth = 64007 breaks the limit: at most 64000"},
        {"end screen size", [](const SourceDir& d) { d.write("end.bin", std::string(3999, ' ')); },
         "end screen size in bytes = 3999 breaks the limit: exactly 4000"},
        {"picture size",
         [](const SourceDir& d) {
             // An indexed 100 x 100 picture is refused by its width, the first size checked.
             IndexedImage small;
             small.width = small.height = 100;
             small.palette = {{0, 0, 0}};
             small.pixels.assign(10'000, 0);
             write_indexed_png(d.path("picture.png").string(), small);
         },
         "picture width = 100 breaks the limit: exactly 320"},
        {"missing source", [](const SourceDir& d) { std::filesystem::remove(d.path("font.txt")); }, "font.txt: No such file or directory"},
    };
    // A fresh SourceDir per case keeps one case's edit from leaking into the next, and a pack that
    // succeeds is reported as a failure.
    for (const Case& c : cases) {
        SourceDir dir;
        c.edit(dir);
        try {
            pack(dir.settings());
            ADD_FAILURE() << c.what << ": packed";
        } catch (const SourceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// Sources to blocks and back: the same text and settings, and blocks that pack again byte
// for byte.
TEST(Pack, ShippedAndShowcaseSourcesRoundTrip) {
    // Both the shipped data and the showcase go through unpack and back, so both feature sets are
    // covered.
    for (const char* image : {"vgaintro/data", "vgaintro/showcase"}) {
        const auto sources = testing::source_dir() / image;
        const Blocks blocks = pack((sources / "settings.txt").string());
        SourceDir out;
        unpack(blocks, out.path("unpacked").string());
        const auto unpacked = out.path("unpacked");

        Settings original = parse_settings(testsupport::read_file(sources / "settings.txt"), "original");
        original.font = "font.txt";  // the showcase shares the shipped font; unpacked, it lies beside
        // Unpacked, the picture is indexed: the settings that quantise a truecolour one stay behind.
        original.reserves.clear();
        original.dither = Settings{}.dither;
        original.fit.clear();
        EXPECT_EQ(parse_settings(testsupport::read_file(unpacked / "settings.txt"), "unpacked"), original) << image;
        EXPECT_EQ(testsupport::read_file(unpacked / "scroll.txt"), testsupport::read_file(sources / "scroll.txt")) << image;
        EXPECT_EQ(testsupport::read_file(unpacked / "end.bin"), testsupport::read_file(sources / "end.bin")) << image;

        // Packing the unpacked sources must give the same three blocks as the first pack, not
        // merely valid ones.
        const Blocks again = pack((unpacked / "settings.txt").string());
        EXPECT_EQ(again.font, blocks.font) << image;
        EXPECT_EQ(again.intro, blocks.intro) << image;
        EXPECT_EQ(again.picture, blocks.picture) << image;
    }
}

// `write_blocks` lays each block out as a file in the image directory; the intro file has the
// intro block's 30,328 bytes.
TEST(Pack, WrittenBlocksReadBack) {
    SourceDir dir;
    const Blocks b = pack(dir.settings());
    write_blocks(b, dir.path("image").string());
    EXPECT_EQ(std::filesystem::file_size(dir.path("image") / "introdata.bin"), 30'328u);
    const Blocks read = read_blocks(dir.path("image").string());
    EXPECT_EQ(read.intro, b.intro);
    // Overwriting font.bin with five bytes leaves a block of the wrong size, which `read_blocks`
    // refuses with a `SourceError`.
    dir.write("image/font.bin", "short");
    EXPECT_THROW(read_blocks(dir.path("image").string()), SourceError);
}

} // namespace
} // namespace packer
