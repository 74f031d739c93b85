// The limit checks of the data image: every bad image is refused with its message; images
// at the edge of a limit pass.
#include <gtest/gtest.h>

#include "vgaintro/data/builtin.hpp"
#include "vgaintro/data/validate.hpp"
#include "vgaintro/tests/bad_images.hpp"

namespace vgaintro::test {
namespace {

// Checks the three blocks of an image. nullopt means the image passes; otherwise the text says
// which field broke which limit.
std::optional<std::string> Check(const ImageBlocks& im) { return data::check_image(im.font, im.intro, im.picture); }

TEST(CheckImage, EachBadImageIsRefusedWithAMessageNamingFieldValueAndLimit) {
    for (const BadImage& bad : BadImages()) {
        ImageBlocks im = MakeImage();
        bad.spoil(im);
        const auto problem = Check(im);
        ASSERT_TRUE(problem.has_value()) << bad.name;
        EXPECT_EQ(*problem, bad.message) << bad.name;
        // A message must be a single line, because the program prints it after its own prefix and
        // adds one newline.
        EXPECT_EQ(problem->find('\n'), std::string::npos) << bad.name;
    }
}

TEST(CheckImage, ImagesAtTheEdgeOfTheLimitsPass) {
    using u16 = std::uint16_t;
    // Each case changes MakeImage at one limit and must still pass. For example, glyph offset
    // 64000 - 320 - 5 = 63675, with two rows of five pixels, ends at 63675 + 320 + 4 = 63999, the
    // font's last byte. A glyph that no text uses may point past the font.
    const std::vector<std::pair<std::string, std::function<void(ImageBlocks&)>>> good = {
        {"operands equal to code values", [](ImageBlocks& im) { SetText(im, {250, 231, 242, 5, 'A', 252, 231}); }},
        {"widest range and fullest copy", [](ImageBlocks& im) { SetText(im, {250, 0, 255, 0, 253, 0, 6, 250, 'A', 251, 231}); }},
        {"twenty ranges",
         [](ImageBlocks& im) {
             std::vector<std::uint8_t> t;
             // Twenty ranges are pushed, each as 250 with operands 0, 1, 0, and then twenty 252
             // codes drop them all, so twenty open at once is accepted.
             for (int i = 0; i < 20; ++i) t.insert(t.end(), {250, 0, 1, 0});
             t.push_back('A');
             t.insert(t.end(), 20, 252);
             t.push_back(231);
             SetText(im, t);
         }},
        {"code 231 at the last byte", [](ImageBlocks& im) { SetText(im, Join({Repeat(3999, 'A'), {231}})); }},
        {"speed 0 and back", [](ImageBlocks& im) { SetText(im, {'A', 243, 243, 243, 'B', 242, 242, 242, 231}); }},
        {"glyph ending at the font's last byte",
         [](ImageBlocks& im) { L::Ref(im.intro.data()).set(I::GlyphOffsets, 'A', u16{64'000 - 320 - 5}); }},
        {"unused glyph outside the font",
         [](ImageBlocks& im) { L::Ref(im.intro.data()).set(I::GlyphOffsets, 'Q', u16{65'535}); }},
        {"largest buffer",
         [](ImageBlocks& im) {
             // Height and width both 50, with the window at the top of the screen.
             L::Ref(im.intro.data()).set(I::ScrollHeight, u16{50});
             L::Ref(im.intro.data()).set(I::GlyphWidth, u16{50});
             L::Ref(im.intro.data()).set(I::ScrollWindowOffset, u16{0});
         }},
        {"window on the last rows", [](ImageBlocks& im) { L::Ref(im.intro.data()).set(I::ScrollWindowOffset, u16{63'360}); }},
        {"reading starts mid-text",
         [](ImageBlocks& im) {
             SetText(im, {'A', 'B', 231});
             // Reading may start at index 1, not only at 0xFFFF as in MakeImage.
             L::Ref(im.intro.data()).set(I::TextIndex, u16{1});
         }},
        {"a range active from the start",
         [](ImageBlocks& im) {
             L::Ref d(im.intro.data());
             // The range is set as if 250, 4, 7, 0 had already run: colours 4 to 6, bytes 12 to
             // 21, nine bytes. This matches the range the text stops and starts again.
             d.set(I::LastRange, std::int16_t{0});
             d.set(I::RangeFirst, 0, u16{4});
             d.set(I::RangeStartByte, 0, u16{12});
             d.set(I::RangeEndByte, 0, u16{21});
             d.set(I::RangeBytes, 0, u16{9});
             SetText(im, {'A', 252, 250, 4, 7, 0, 231});  // stopped and started again on every pass
         }},
        {"slide steps 400 and 32767",
         [](ImageBlocks& im) {
             // Both slide steps are set at once; the image must still pass with SlideInStep 400
             // and SlideOutStep 32767.
             L::Ref(im.intro.data()).set(I::SlideInStep, u16{400});
             L::Ref(im.intro.data()).set(I::SlideOutStep, u16{32'767});
         }},
        {"tile 9Fh and end screen of 4000", [](ImageBlocks& im) { std::memset(L::Ref(im.intro.data()).ptr(I::ExitTiles), 0x9F, 160); }},
    };
    for (const auto& [name, make] : good) {
        ImageBlocks im = MakeImage();
        make(im);
        // A message here names the case that was refused.
        EXPECT_EQ(Check(im), std::nullopt) << name;
    }
}

TEST(CheckImage, TheBuiltInImagePasses) {
    // The image built into the program must pass the same checks.
    EXPECT_EQ(data::check_image(data::builtin_font(), data::builtin_intro_data(), data::builtin_picture()), std::nullopt);
}

} // namespace
} // namespace vgaintro::test
