/*
 * Collects spoiled data images for the tests of the image check. Each BadImage pairs a label with
 * a function that edits a valid set of ImageBlocks in place, and with the message the check gives
 * for the limit that edit breaks. The edits write intro fields through the set helper, replace the
 * scroll text through the text helper, or change block sizes and raw bytes directly. The numbers
 * in the messages depend on the values MakeImage leaves in the untouched fields, so changing that
 * image means rechecking these strings.
 */
#pragma once
// Data images that break one limit each, with the message that refuses them.
#include <functional>
#include <string>
#include <vector>

#include "vgaintro/tests/test_image.hpp"

namespace vgaintro::test {

// spoil has to leave every other limit intact so that only message can come back; message carries
// the computed value and the limit in one string.
struct BadImage {
    std::string name;
    std::function<void(ImageBlocks&)> spoil;
    std::string message;
};

// Repeat(4000, 'A') fills all 4000 bytes of ScrollText with characters and no code 231, which is
// the "no restart" case.
inline std::vector<std::uint8_t> Repeat(std::size_t n, std::uint8_t b) { return std::vector<std::uint8_t>(n, b); }

// Concatenates the parts in order: Join({Repeat(3998, 'A'), {250, 1}}) puts a code 250 at index
// 3998, so its operands would run to index 4000 and past the text.
inline std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// 21 pushes of colours 0..1, a character, 21 pops.
inline std::vector<std::uint8_t> TwentyOneRanges() {
    // Each push is four bytes (code 250, first 0, end 1, delay 0), so the 21st push starts at
    // index 20 x 4 = 80, the position the "21 ranges" message reports.
    std::vector<std::uint8_t> t;
    for (int i = 0; i < 21; ++i) t.insert(t.end(), {250, 0, 1, 0});
    t.push_back('A');
    // The 21 pops (code 252) bring the count back to zero before code 231, so the pass is balanced
    // and only the limit of 20 active ranges is broken.
    t.insert(t.end(), 21, 252);
    t.push_back(231);
    return t;
}

inline std::vector<BadImage> BadImages() {
    // Copies field and value into the returned function, so each spoil stays usable after
    // BadImages has returned.
    auto set = [](auto field, auto value) {
        return [=](ImageBlocks& im) { L::Ref(im.intro.data()).set(field, value); };
    };
    auto text = [](std::vector<std::uint8_t> t) { return [=](ImageBlocks& im) { SetText(im, t); }; };
    using u16 = std::uint16_t;
    using i16 = std::int16_t;
    // Worked numbers: "copy past colour 255" gives dest 250 + (10 - 0) = 260. "codes alone" reads
    // 242, 243 and 231 with no character between, so ReadCharacter would keep taking codes and
    // never return. In "exit tile row 10", 0xA0 has row 10 in its high nibble, but ten rows of 20
    // lines already fill 200. "palette byte 64" leaves the 6-bit DAC range of 0 to 63. Without a
    // "$", DOS function 09h has no end to its output.
    return {
        {"short font", [](ImageBlocks& im) { im.font.pop_back(); },
         "FontPicture size in bytes = 63999 breaks the limit: exactly 64000"},
        {"long picture", [](ImageBlocks& im) { im.picture.push_back(0); },
         "PictureBlock size in bytes = 64785 breaks the limit: exactly 64784"},
        {"glyph width 0", set(I::GlyphWidth, u16{0}), "GlyphWidth = 0 breaks the limit: at least 1"},
        {"buffer too small",
         [](ImageBlocks& im) {
             // 50 rows of 320 + 51 bytes give 50 x 371 = 18550 bytes, 50 more than the scroller
             // buffer holds.
             L::Ref(im.intro.data()).set(I::ScrollHeight, u16{50});
             L::Ref(im.intro.data()).set(I::GlyphWidth, u16{51});
         },
         "ScrollHeight x (320 + GlyphWidth) = 18550 breaks the limit: at most 18500"},
        {"window off the screen", set(I::ScrollWindowOffset, u16{63'680}),
         "ScrollWindowOffset + 320 x ScrollHeight = 64320 breaks the limit: at most 64000"},
        {"negative speed", set(I::ScrollSpeed, i16{-1}), "ScrollSpeed = -1 breaks the limit: at least 0"},
        {"last range 20", set(I::LastRange, i16{20}), "LastRange = 20 breaks the limit: -1 to 19"},
        {"active range out of step",
         [](ImageBlocks& im) {
             // With one range active, RangeStartByte[0] must be the palette byte offset of
             // RangeFirst[0], which is 5 x 3 = 15; 14 is one short.
             L::Ref d(im.intro.data());
             d.set(I::LastRange, i16{0});
             d.set(I::RangeFirst, 0, u16{5});
             d.set(I::RangeStartByte, 0, u16{14});
         },
         "RangeStartByte[0] = 14 breaks the limit: RangeFirst x 3 = 15"},
        {"text index past the text", set(I::TextIndex, u16{3999}),
         "TextIndex = 3999 breaks the limit: FFFFh (65535) or below 3999"},
        {"no restart", text(Repeat(4000, 'A')),
         "ScrollText bytes read without a code 231 = 4000 breaks the limit: a code 231 within 4000 bytes"},
        {"operands cut off", text(Join({Repeat(3998, 'A'), {250, 1}})),
         "operand position of the code 250 at ScrollText[3998] = 4000 breaks the limit: inside the 4000 bytes of "
         "ScrollText"},
        {"codes alone", text({242, 243, 231}),
         "characters before the code 231 at ScrollText[2] = 0 breaks the limit: at least 1"},
        {"speed below 0", [](ImageBlocks& im) {
             // At speed 0, a 243 before the 242 dips the speed to -1 within the pass while the
             // pass as a whole changes it by 0, so only the momentary limit breaks.
             L::Ref(im.intro.data()).set(I::ScrollSpeed, i16{0});
             SetText(im, {'A', 243, 242, 231});
         },
         "ScrollSpeed after the code 243 at ScrollText[1] = -1 breaks the limit: at least 0"},
        {"21 ranges", text(TwentyOneRanges()),
         "active colour ranges after the code 250 at ScrollText[80] = 21 breaks the limit: at most 20"},
        {"pop with none active", text({'A', 251, 231}),
         "active colour ranges before the code 251 at ScrollText[1] = 0 breaks the limit: at least 1"},
        {"stack grows every pass", text({250, 0, 1, 0, 'A', 231}),
         "change of the active colour ranges over one pass of ScrollText = 1 breaks the limit: 0 (otherwise the "
         "stack of 20 ranges overflows or runs empty)"},
        {"speed grows every pass", text({242, 'A', 231}),
         "change of ScrollSpeed over one pass of ScrollText = 1 breaks the limit: 0 (otherwise it falls below 0 or "
         "overflows)"},
        {"empty range", text({250, 7, 7, 0, 'A', 231}),
         "end of the code 250 at ScrollText[0] = 7 breaks the limit: at least first + 1 = 8"},
        {"empty copy", text({253, 7, 7, 0, 'A', 231}),
         "end of the code 253 at ScrollText[0] = 7 breaks the limit: greater than first = 7"},
        {"copy past colour 255", text({253, 0, 10, 250, 'A', 231}),
         "dest + (end - first) of the code 253 at ScrollText[0] = 260 breaks the limit: at most 256"},
        {"glyph outside the font", [](ImageBlocks& im) { L::Ref(im.intro.data()).set(I::GlyphOffsets, 'A', u16{63'900}); },
         "GlyphOffsets[65] + (ScrollHeight - 1) x 320 + GlyphWidth = 64225 breaks the limit: at most 64000"},
        {"slide-in step not dividing 400", set(I::SlideInStep, u16{7}),
         "SlideInStep = 7 breaks the limit: at least 1 and a divisor of 400"},
        {"slide-in step 0", set(I::SlideInStep, u16{0}), "SlideInStep = 0 breaks the limit: at least 1 and a divisor of 400"},
        {"slide-out step 0", set(I::SlideOutStep, u16{0}), "SlideOutStep = 0 breaks the limit: at least 1"},
        {"slide-out step that wraps the split line", set(I::SlideOutStep, u16{32768}),
         "SlideOutStep = 32768 breaks the limit: at most 32767"},
        {"exit tile row 10", [](ImageBlocks& im) { L::Ref(im.intro.data()).ptr(I::ExitTiles)[17] = 0xA0; },
         "ExitTiles[17] row = 10 breaks the limit: 0 to 9"},
        {"entry tile row 15", [](ImageBlocks& im) { L::Ref(im.intro.data()).ptr(I::EntryTiles)[0] = 0xF3; },
         "EntryTiles[0] row = 15 breaks the limit: 0 to 9"},
        {"end message without $", [](ImageBlocks& im) { std::memset(L::Ref(im.intro.data()).ptr(I::EndMessage), 10, 50); },
         "\"$\" bytes in EndMessage = 0 breaks the limit: at least 1 within its 50 bytes"},
        {"end screen too long", set(I::EndScreenLength, u16{4001}),
         "EndScreenLength = 4001 breaks the limit: at most 4000"},
        {"palette byte 64", [](ImageBlocks& im) { L::Ref(im.picture.data()).ptr(P::PicturePalette)[37] = 64; },
         "PicturePalette[37] = 64 breaks the limit: 0 to 63"},
    };
}

} // namespace vgaintro::test
