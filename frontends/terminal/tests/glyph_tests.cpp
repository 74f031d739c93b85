// The code page 437 glyphs as a terminal gets them: every code.
#include <gtest/gtest.h>

#include <set>

#include "frontends/terminal/glyphs.hpp"
#include "pc/render.hpp"

namespace frontends::term {
namespace {

// Decodes one UTF-8 character; -1 when s is not exactly one well-formed character.
long decode_one(const std::string& s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    const std::size_t len = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (len == 0 || s.size() != len) return -1;
    long cp = len == 1 ? b0 : b0 & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return -1;
        cp = cp << 6 | (b & 0x3F);
    }
    return cp;
}

TEST(Glyphs, EveryCodeIsOnePrintableCharacter) {
    const GlyphTable& t = glyph_table();
    ASSERT_EQ(t.size(), kGlyphCount);
    std::set<long> seen;
    for (int code = 0; code < 256; ++code) {
        const Glyph& g = t[static_cast<std::size_t>(code)];
        const long cp = decode_one(g.utf8);
        ASSERT_GE(cp, 0) << "code " << code;
        // Never a control character: the terminal would act on it instead of drawing it.
        EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << "code " << code;
        if (g.blank) {
            EXPECT_EQ(cp, 0x20) << "code " << code;
            continue;
        }
        EXPECT_EQ(cp, static_cast<long>(pc::cp437_to_unicode(static_cast<std::uint8_t>(code)))) << "code " << code;
        EXPECT_TRUE(seen.insert(cp).second) << "code " << code << " draws like another code";
    }
    // Only null, space and FFh (no-break space) draw nothing.
    EXPECT_EQ(seen.size(), 253u);
}

TEST(Glyphs, TheShapesTheFormAndTheIntroUse) {
    const GlyphTable& t = glyph_table();
    const struct {
        int code;
        const char* utf8;
    } cases[] = {
        {0x01, "\u263A"}, {0x03, "\u2665"}, {0x10, "\u25BA"}, {0x1E, "\u25B2"}, {0x7F, "\u2302"},
        {0xB0, "\u2591"}, {0xB1, "\u2592"}, {0xB2, "\u2593"}, {0xDB, "\u2588"}, {0xDC, "\u2584"},
        {0xDF, "\u2580"}, {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xBB, "\u2557"}, {0xB3, "\u2502"},
        {0xC4, "\u2500"}, {0xDA, "\u250C"}, {0xF9, "\u2219"}, {0xFA, "\u00B7"}, {0x82, "\u00E9"},
        {'A', "A"},
    };
    for (const auto& c : cases) EXPECT_EQ(t[static_cast<std::size_t>(c.code)].utf8, c.utf8) << "code " << c.code;
    EXPECT_TRUE(t[0xDB].solid);
    EXPECT_TRUE(t[0x00].blank && t[0x20].blank && t[0xFF].blank);
    EXPECT_EQ(t[kUpperHalf].utf8, "\u2580");
}

} // namespace
} // namespace frontends::term
