// The data image built into vgaintro, field by field against the values it must ship with.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "vgaintro/data/builtin.hpp"
#include "vgaintro/data/layout.hpp"
#include "vgaintro/data/validate.hpp"

namespace vgaintro::data {
namespace {

namespace L = vgaintro::layout;
namespace I = vgaintro::layout::intro;

// A read-only view of the built-in IntroData; array reads through it throw std::out_of_range on an
// index past the array.
L::ConstRef intro() { return L::ConstRef(builtin_intro_data().data()); }

// True when each of the n bytes equals v, and true for n = 0.
bool all_bytes(const std::uint8_t* p, std::size_t n, std::uint8_t v) {
    return std::all_of(p, p + n, [v](std::uint8_t b) { return b == v; });
}

// 48 characters, each needing a glyph of its own; its size is the count of distinct glyph offsets
// the glyph tests expect.
const std::string kGlyphSet = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\"!()+,-./:?";

// The sizes are asserted first, so check_image never runs on a short block; nullopt means it found
// no broken limit.
TEST(ShippedImage, KeepsEveryLimitOfTheLayout) {
    ASSERT_EQ(builtin_font().size(), 64'000u);
    ASSERT_EQ(builtin_intro_data().size(), 30'328u);
    ASSERT_EQ(builtin_picture().size(), 64'784u);
    EXPECT_EQ(check_image(builtin_font(), builtin_intro_data(), builtin_picture()), std::nullopt);
}

TEST(ShippedImage, SettingsAndWorkingStorageHoldTheirShippedValues) {
    const L::ConstRef d = intro();
    EXPECT_EQ(d.get(I::PreEffect), 2);
    EXPECT_EQ(d.get(I::EntryEffect), 4);
    EXPECT_EQ(d.get(I::ExitEffect), 3);
    EXPECT_EQ(d.get(I::SlideInStep), 10);
    EXPECT_EQ(d.get(I::SlideOutStep), 1);
    EXPECT_EQ(d.get(I::FadeOutSteps), 64);
    EXPECT_EQ(d.get(I::FadeInSteps), 64);
    EXPECT_EQ(d.get(I::ScrollHeight), 31);
    EXPECT_EQ(d.get(I::GlyphWidth), 17);
    EXPECT_EQ(d.get(I::ScrollSpeed), 3);
    EXPECT_EQ(d.get(I::ScrollWindowOffset), 0);
    EXPECT_EQ(d.get(I::TextIndex), 0xFFFF);
    EXPECT_EQ(d.get(I::LastRange), -1);
    EXPECT_EQ(d.get(I::SlidePosition), 400);
    EXPECT_EQ(d.get(I::EndScreenLength), 4000);
    EXPECT_EQ(d.get(I::ShiftCount), 0);
    EXPECT_EQ(d.get(I::TileIndex), 0);
    EXPECT_EQ(d.get(I::TileMode), 0);
    for (std::size_t i = 0; i < L::kMaxRanges; ++i) {
        EXPECT_EQ(d.get(I::RangeFirst, i), 0);
        EXPECT_EQ(d.get(I::RangeStartByte, i), 0);
        EXPECT_EQ(d.get(I::RangeEndByte, i), 0);
        EXPECT_EQ(d.get(I::RangeBytes, i), 0);
        EXPECT_EQ(d.get(I::RangeDelay, i), 0);
        EXPECT_EQ(d.get(I::RangeCountdown, i), 0);
    }
    // All five fields are Scalar<std::uint16_t>, so the braced list deduces one element type.
    for (auto f : {I::CopyFromByte, I::CopyEndByte, I::CopyToByte, I::CopyBytes, I::CopyToColour}) EXPECT_EQ(d.get(f), 0);
    EXPECT_TRUE(all_bytes(d.ptr(I::ScrollBuffer), I::ScrollBuffer.size, 0));
    EXPECT_TRUE(all_bytes(d.ptr(I::FadePalette), 768, 0));
    EXPECT_TRUE(all_bytes(d.ptr(I::TargetPalette), 768, 0));
    EXPECT_TRUE(all_bytes(d.ptr(I::CurrentPalette), 768, 0));
}

TEST(ShippedImage, UnreadBytesAreAsListed) {
    const L::ConstRef d = intro();
    EXPECT_TRUE(all_bytes(d.ptr(I::Reserved0), 11, 0));
    EXPECT_EQ(d.ptr(I::Unused45)[0], 0xFF);
    EXPECT_EQ(d.ptr(I::Unused45)[1], 0xFF);
    EXPECT_EQ(d.ptr(I::Unused18548)[0], 0xFE);
    EXPECT_EQ(d.ptr(I::Unused18548)[1], 0xFF);
    EXPECT_EQ(d.ptr(I::Unused20088)[0], 3);
    // All 32 bytes are kept, any NULs included, but only the first three are compared.
    const std::string ident(reinterpret_cast<const char*>(d.ptr(I::IdentText)), 32);
    EXPECT_EQ(ident.substr(0, 3), "VOK") << ident;
    // The picture's lead-in: the end screen's last 8 bytes, then 8 zeros.
    const auto picture = builtin_picture();
    // The lead-in's bytes 0 to 7 must equal the end screen's last 8 bytes, offsets 3992 to 3999.
    EXPECT_TRUE(std::equal(picture.begin(), picture.begin() + 8, d.ptr(I::EndScreen) + 3992));
    EXPECT_TRUE(all_bytes(picture.data() + 8, 8, 0));
    // The last 7 font bytes must be zero.
    EXPECT_TRUE(all_bytes(builtin_font().data() + 64'000 - 7, 7, 0));
}

TEST(ShippedImage, EndMessageAndBlankEndScreen) {
    const L::ConstRef d = intro();
    const std::uint8_t* message = d.ptr(I::EndMessage);
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(message[2 * i], 0x0A) << i;
        EXPECT_EQ(message[2 * i + 1], 0x0D) << i;
    }
    // The 46 bytes of LF CR pairs are followed by four dollar signs, which end the 50-byte
    // EndMessage.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(message + 46), 4), "$$$$");
    const std::uint8_t* screen = d.ptr(I::EndScreen);
    for (std::size_t cell = 0; cell < 2000; ++cell) {
        ASSERT_EQ(screen[2 * cell], ' ') << cell;
        ASSERT_EQ(screen[2 * cell + 1], 0x0F) << cell;
    }
}

TEST(ShippedImage, TileOrdersAreZeroForEntryAndTheSpiralForExit) {
    const L::ConstRef d = intro();
    EXPECT_TRUE(all_bytes(d.ptr(I::EntryTiles), 160, 0));
    // Clockwise from the middle outwards, written out run by run.
    std::vector<int> spiral;
    // Pushes the tiles r * 16 + from to r * 16 + to inclusive, stepping toward to; from == to
    // pushes one tile.
    auto row = [&](int r, int from, int to) {
        for (int c = from;; c += from <= to ? 1 : -1) {
            spiral.push_back(r * 16 + c);
            if (c == to) break;
        }
    };
    auto column = [&](int c, int from, int to) {
        for (int r = from;; r += from <= to ? 1 : -1) {
            spiral.push_back(r * 16 + c);
            if (r == to) break;
        }
    };
    // Traced: row(4, 5, 11) gives tiles 69 to 75, then row 5 runs back from 91 to 84, and the last
    // run, column(0, 8, 0), climbs to tile 0, which is why entry 159 must be 0.
    row(4, 5, 11), row(5, 11, 4), row(4, 4, 4), row(3, 4, 12), column(12, 4, 6), row(6, 11, 3), column(3, 5, 2);
    row(2, 4, 13), column(13, 3, 7), row(7, 12, 2), column(2, 6, 1), row(1, 3, 14), column(14, 2, 8);
    row(8, 13, 1), column(1, 7, 0), row(0, 2, 15), column(15, 1, 9), row(9, 14, 0), column(0, 8, 0);
    ASSERT_EQ(spiral.size(), 160u);
    // A size of 160 with 160 distinct values proves that each tile appears exactly once.
    EXPECT_EQ(std::set<int>(spiral.begin(), spiral.end()).size(), 160u);
    for (std::size_t i = 0; i < 160; ++i) EXPECT_EQ(d.ptr(I::ExitTiles)[i], spiral[i]) << i;
    EXPECT_EQ(d.ptr(I::ExitTiles)[159], 0x00);
}

// The text slows from the block's 3 pixels a frame to 2 before its first character and
// speeds up again before it restarts, so every pass runs at 2.
TEST(ShippedImage, ScrollTextIs319CharactersThenRestart) {
    const L::ConstRef d = intro();
    const std::uint8_t* codes = d.ptr(I::ScrollText);
    // Byte 0 lowers the speed from 3 to 2 and byte 320 raises it back, so bytes 1 to 319 are the
    // characters and 231 follows at 321.
    EXPECT_EQ(codes[0], 243);
    EXPECT_EQ(codes[320], 242);
    EXPECT_EQ(codes[321], 231);
    EXPECT_TRUE(all_bytes(codes + 322, 4000 - 322, 0));
    const std::uint8_t* text = codes + 1;
    const std::string message(reinterpret_cast<const char*>(text), 319);
    for (std::size_t i = 0; i < 319; ++i) {
        const auto c = static_cast<unsigned char>(message[i]);
        // toupper lets lowercase letters count against the uppercase set.
        EXPECT_NE(kGlyphSet.find(static_cast<char>(std::toupper(c))), std::string::npos)
            << "character " << int(c) << " at " << i << " has no glyph of its own";
    }
    EXPECT_NE(message.find("COPPER HARBOUR BBS"), std::string::npos) << message;
    EXPECT_NE(message.find("(555) 010-7788"), std::string::npos) << message;
    EXPECT_NE(message.find("5 5 5 0 1 0 7 7 8 8"), std::string::npos) << message;
    EXPECT_NE(message.find("PICTURE BY NIGHTKELP"), std::string::npos) << message;
}

TEST(ShippedImage, GlyphTableCoversTheGlyphSetAndNothingElse) {
    const L::ConstRef d = intro();
    std::set<int> offsets;
    for (int c = 0; c < 256; ++c) {
        const auto offset = d.get(I::GlyphOffsets, static_cast<std::size_t>(c));
        const bool lower = c >= 'a' && c <= 'z';
        const bool own = kGlyphSet.find(static_cast<char>(c)) != std::string::npos && c != 0;
        if (lower) {
            // A lowercase letter must share the offset of its capital, 32 codes lower.
            EXPECT_EQ(offset, d.get(I::GlyphOffsets, static_cast<std::size_t>(c - 32))) << char(c);
        } else if (own) {
            offsets.insert(offset);
            // Each glyph starts on a 17-pixel step of its row: an offset of 340 gives 340 % 320 =
            // 20, and 20 % 17 = 3 fails.
            EXPECT_EQ(offset % 320 % 17, 0) << char(c);             // glyphs stand 17 pixels apart
            EXPECT_EQ((offset / 320) % 31, 0u) << char(c);          // in bands of 31 rows
            // Only A may sit at offset 0, since every code without a glyph also maps to 0.
            if (c != 'A') {
                EXPECT_NE(offset, 0) << char(c);
            }
        } else {
            EXPECT_EQ(offset, 0) << c;
        }
    }
    EXPECT_EQ(d.get(I::GlyphOffsets, 'A'), 0);
    // Distinct offsets prove that no two set characters share a glyph.
    EXPECT_EQ(offsets.size(), kGlyphSet.size());  // one glyph each
}

// Three 31-row bands span rows 0 to 92; row 91 must carry ink and rows 92 to 199 none.
TEST(ShippedImage, FontUsesRowsZeroTo91) {
    const auto font = builtin_font();
    auto row_has_ink = [&](std::size_t y) {
        return std::any_of(font.begin() + static_cast<long>(y * 320), font.begin() + static_cast<long>(y * 320 + 320),
                           [](std::uint8_t b) { return b != 0; });
    };
    EXPECT_TRUE(row_has_ink(0));
    EXPECT_TRUE(row_has_ink(91));
    for (std::size_t y = 92; y < 200; ++y) EXPECT_FALSE(row_has_ink(y)) << y;
}

// The scroller shows GlyphWidth x ScrollHeight pixels from each glyph's offset: no two glyphs
// may share a pixel of that, and the first and last column of each are blank, the space
// between letters.
TEST(ShippedImage, EveryShownColumnOfAGlyphIsItsOwn) {
    const L::ConstRef d = intro();
    const auto font = builtin_font();
    const std::size_t width = d.get(I::GlyphWidth), height = d.get(I::ScrollHeight);
    std::set<std::uint16_t> offsets;
    // Lowercase letters share their capitals' offsets and unmapped codes share A's, so the set
    // holds one entry per glyph.
    for (std::size_t c = 0; c < 256; ++c) offsets.insert(d.get(I::GlyphOffsets, c));
    ASSERT_EQ(offsets.size(), kGlyphSet.size());
    // owner records, for each font pixel, the offset of the glyph that shows it, or -1.
    std::vector<int> owner(64'000, -1);
    for (const std::uint16_t offset : offsets)
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t x = 0; x < width; ++x) {
                const std::size_t at = offset + y * 320 + x;
                // Asserted, so owner is never indexed past its 64,000 entries.
                ASSERT_LT(at, 64'000u);
                EXPECT_EQ(owner[at], -1) << "the glyph at " << offset << " shows column " << x
                                         << " of the glyph at " << owner[at];
                owner[at] = offset;
                if (x == 0 || x + 1 == width) {
                    EXPECT_EQ(font[at], 0) << "glyph at " << offset << ", row " << y << ", column " << x;
                }
            }
}

// The scroller cuts the next glyph in after a whole number of moves of ScrollSpeed pixels once
// GlyphWidth - 1 have gone by: at every speed at which the text brings a character in, that
// must be no more than GlyphWidth, or the columns between glyphs show stray pixels.
TEST(ShippedImage, GlyphsFollowEachOtherWithNoGapAtEverySpeedOfTheText) {
    const L::ConstRef d = intro();
    const long width = d.get(I::GlyphWidth);
    const std::uint8_t* text = d.ptr(I::ScrollText);
    long speed = d.get(I::ScrollSpeed);
    std::set<long> speeds;
    // Walks the text up to code 231: 242 adds 1 to the speed, 243 takes 1 off, 250 and 253 skip
    // three more bytes, 251 and 252 bring no character, and any other byte records the speed at
    // which a character comes in.
    for (std::size_t i = 0; i < I::kScrollTextBytes && text[i] != 231; ++i) {
        if (text[i] == 242) ++speed;
        else if (text[i] == 243) --speed;
        else if (text[i] == 250 || text[i] == 253) i += 3;
        else if (text[i] != 251 && text[i] != 252) speeds.insert(speed);
    }
    ASSERT_FALSE(speeds.empty());
    for (const long s : speeds) {
        // Speed 0 is skipped, since it would divide by zero below.
        if (s == 0) continue;
        // Rounds width - 1 up to a multiple of s: with a width of 17, speed 2 gives 16 and passes,
        // while the block's speed 3 gives 18 and fails, which is why the text runs at 2.
        const long apart = (width - 1 + s - 1) / s * s;
        EXPECT_LE(apart, width) << "at speed " << s;
    }
}

TEST(ShippedImage, PictureIsAFullPaletteArtwork) {
    const L::ConstRef p(builtin_picture().data());
    const std::uint8_t* palette = p.ptr(L::picture::PicturePalette);
    // Each DAC level must fit in 6 bits, 0 to 63.
    EXPECT_TRUE(std::all_of(palette, palette + 768, [](std::uint8_t v) { return v <= 63; }));
    EXPECT_TRUE(all_bytes(palette, 3, 0));  // colour 0, the scroller's background, is black
    const std::uint8_t* pixels = p.ptr(L::picture::PicturePixels);
    const std::set<std::uint8_t> used(pixels, pixels + 64'000);
    // At least 200 distinct pixel indices, and below at least 200 distinct palette colours.
    EXPECT_GE(used.size(), 200u);
    std::set<std::array<std::uint8_t, 3>> colours;
    for (int c = 0; c < 256; ++c) colours.insert({palette[3 * c], palette[3 * c + 1], palette[3 * c + 2]});
    EXPECT_GE(colours.size(), 200u);
}

} // namespace
} // namespace vgaintro::data
