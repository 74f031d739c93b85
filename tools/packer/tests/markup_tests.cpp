#include <gtest/gtest.h>

#include <vector>

#include "tools/packer/errors.hpp"
#include "tools/packer/scroll_markup.hpp"

namespace packer {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes utf8(const std::string& text) { return parse_scroll_text(text, TextEncoding::Utf8, "scroll.txt"); }

TEST(ScrollMarkup, ReadsCharactersCodesAndOperands) {
    struct Case {
        std::string text;
        Bytes bytes;
    };
    const Case cases[] = {
        {"HI{restart}\n", {'H', 'I', 231}},
        {"{faster}{slower}A", {242, 243, 'A'}},
        {"{push 16 32 3}{pop}{freeze}", {250, 16, 32, 3, 251, 252}},
        // Operands are numbers, whatever code their value happens to be.
        {"{copy 231 250 0x10}", {253, 231, 250, 16}},
        {"{char 0}{char 255}", {0, 255}},
        {"{{x}}", {'{', 'x', '}'}},
        {"ONE\nTWO", {'O', 'N', 'E', ' ', 'T', 'W', 'O'}},
        {"A\r\nB\r\n", {'A', ' ', 'B'}},
        {"caf\xC3\xA9 \xE2\x96\x88", {'c', 'a', 'f', 0x82, ' ', 0xDB}},  // é, full block
        {"\xEF\xBB\xBFOK", {'O', 'K'}},                                 // byte order mark
    };
    for (const Case& c : cases) EXPECT_EQ(utf8(c.text), c.bytes) << c.text;
}

TEST(ScrollMarkup, Cp437TextIsTakenByteForByte) {
    EXPECT_EQ(parse_scroll_text("\x82\xDB{restart}", TextEncoding::Cp437, "t"), (Bytes{0x82, 0xDB, 231}));
}

TEST(ScrollMarkup, RefusesWhatCannotBeStored) {
    const std::pair<std::string, std::string> cases[] = {
        {"A{jump}", "scroll.txt:1:2: unknown code {jump}"},
        {"{push 1 2}", "{push} takes 3 numbers, not 2"},
        {"{push 1 2 256}", "operand = 256 breaks the limit: 0 to 255"},
        {"{copy 1 x 3}", "\"x\" is not a number"},
        {"AB\nC}D", "scroll.txt:2:2: a lone }"},
        {"{restart", "a { without its }"},
        // Greek tau is code page 437 code 231: as a character it would restart the text.
        {"AB\n\xCF\x84", "scroll.txt:2:1: '\xCF\x84' is code 231, the control code {restart}"},
        {"\xFF", "not UTF-8"},
        {"\xE2\x82\xAC", "has no code page 437 code"},  // euro sign
        {"A\tB", "control character 9"},
    };
    for (const auto& [text, message] : cases) {
        try {
            utf8(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const SourceError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// A control code's number given as {char N} would act as the code (231 would restart, 250
// would swallow the next three characters as operands): refused as the character is.
TEST(ScrollMarkup, CharOfAControlCodeIsRefusedAsTheCharacterIs) {
    const std::pair<int, const char*> codes[] = {{231, "restart"}, {242, "faster"}, {243, "slower"}, {250, "push"},
                                                 {251, "pop"},     {252, "freeze"}, {253, "copy"}};
    for (const auto& [code, word] : codes) {
        const std::string n = std::to_string(code);
        try {
            utf8("AB\nC{char " + n + "}DEF{restart}");
            ADD_FAILURE() << "accepted {char " << n << "}";
        } catch (const SourceError& e) {
            EXPECT_EQ(std::string(e.what()), "scroll.txt:2:2: '{char " + n + "}' is code " + n + ", the control code {" +
                                                 word + "}; it cannot stand as a character");
        }
    }
    // In hex too, and in code page 437 text.
    EXPECT_THROW(utf8("{char 0xE7}"), SourceError);
    EXPECT_THROW(parse_scroll_text("{char 250}", TextEncoding::Cp437, "t"), SourceError);
    // Every other code is a character.
    for (int b = 0; b < 256; ++b) {
        if (b == 231 || b == 242 || b == 243 || (b >= 250 && b <= 253)) continue;
        EXPECT_EQ(utf8("{char " + std::to_string(b) + "}"), Bytes{static_cast<std::uint8_t>(b)});
    }
}

TEST(ScrollMarkup, InvalidUtf8IsRefusedWhereItStands) {
    const std::string cases[] = {
        "\xC1\x81",             // overlong "A"
        "\xC0\x80",             // overlong NUL
        "\xE0\x80\x81",         // overlong "A" in three bytes
        "\xE0\x9F\xBF",         // overlong U+07FF
        "\xF0\x80\x80\x81",     // overlong "A" in four bytes
        "\xF0\x8F\xBF\xBF",     // overlong U+FFFF
        "\xED\xA0\x80",         // surrogate U+D800
        "\xED\xBF\xBF",         // surrogate U+DFFF
        "\xF4\x90\x80\x80",     // U+110000
        "\xF5\x80\x80\x80",     // lead byte past U+10FFFF
        "\xFF",                 // never in UTF-8
        "\x80",                 // a continuation byte alone
        "\xC3",                 // cut off at the end
        "\xE2\x96",             // cut off at the end
        "\xE2\x96X",            // cut off before a character
        "\xC3\nX",              // cut off by a line break
    };
    for (const std::string& bad : cases) {
        try {
            utf8("OK\nAB" + bad + "CD{restart}");
            ADD_FAILURE() << "accepted: " << ::testing::PrintToString(bad);
        } catch (const SourceError& e) {
            EXPECT_EQ(std::string(e.what()), "scroll.txt:2:3: not UTF-8 (set text_encoding = cp437?)")
                << ::testing::PrintToString(bad);
        }
    }
    // Well-formed sequences of every length are read; a scalar value without a code page 437
    // code is refused as such.
    EXPECT_EQ(utf8("A\xC3\xA9\xE2\x96\x88"), (Bytes{'A', 0x82, 0xDB}));
    try {
        utf8("\xF0\x9F\x98\x80");
        ADD_FAILURE() << "accepted U+1F600";
    } catch (const SourceError& e) {
        EXPECT_NE(std::string(e.what()).find("has no code page 437 code"), std::string::npos) << e.what();
    }
}

TEST(ScrollMarkup, NumbersAreDecimalOrHexNeverOctal) {
    EXPECT_EQ(utf8("{copy 010 020 0x1F}"), (Bytes{253, 10, 20, 31}));
    EXPECT_EQ(utf8("{char 065}"), Bytes{'A'});
    EXPECT_THROW(utf8("{char 08x}"), SourceError);
    EXPECT_THROW(utf8("{char +-5}"), SourceError);
}

// Operands that the 4000 bytes of ScrollText cut off: only as the last thing of a text
// that fills them exactly.
TEST(ScrollMarkup, CodeCutOffByTheEndOfTheTextArea) {
    const std::string filler(3997, 'A');
    EXPECT_EQ(utf8(filler + "{push 1 2}\n").size(), 4000u);
    EXPECT_EQ(utf8(std::string(3999, 'A') + "{copy}").back(), 253);
    EXPECT_THROW(utf8(filler + "{push 1}"), SourceError);         // 3999 bytes: not the end
    EXPECT_THROW(utf8(filler + "{push 1 2}B"), SourceError);      // not last
    EXPECT_THROW(utf8("AB{push 1 2}"), SourceError);
    const Bytes cut = utf8(filler + "{push 1 2}");
    EXPECT_EQ(utf8(format_scroll_text(cut)), cut);
}

TEST(ScrollMarkup, StoredTextKeepsTheOperandsOfItsLastCode) {
    Bytes area(4000, 0);
    area[0] = 'A';
    area[1] = 231;
    area[2] = 250;
    area[3] = 7;  // operands 7, 0, 0
    EXPECT_EQ(stored_text(area), (Bytes{'A', 231, 250, 7, 0, 0}));
    area[3] = 0;
    EXPECT_EQ(stored_text(area), (Bytes{'A', 231, 250, 0, 0, 0}));
    Bytes end(4000, 'A');
    end[3998] = 253;
    end[3999] = 0;
    EXPECT_EQ(stored_text(end).size(), 4000u);
    EXPECT_EQ(utf8(format_scroll_text(stored_text(end))), stored_text(end));
    EXPECT_TRUE(stored_text(Bytes(4000, 0)).empty());
}

TEST(ScrollMarkup, FormattedTextReadsBackToTheSameBytes) {
    Bytes every_byte;
    for (int b = 0; b < 256; ++b) {
        every_byte.push_back(static_cast<std::uint8_t>(b));
        if (b == 250 || b == 253) every_byte.insert(every_byte.end(), {231, 0, 255});
        every_byte.push_back(' ');
    }
    const Bytes words = utf8("THE QUICK BROWN FOX   JUMPS OVER {push 1 9 0}THE LAZY DOG {{AGAIN}} AND AGAIN AND AGAIN "
                             "AND AGAIN AND AGAIN AND AGAIN AND AGAIN{restart}");
    for (const Bytes& bytes : {every_byte, words}) {
        const std::string text = format_scroll_text(bytes, 40);
        EXPECT_EQ(utf8(text), bytes) << text;
    }
    // Lines break at single spaces before they grow past the width.
    const std::string text = format_scroll_text(words, 40);
    EXPECT_EQ(text.substr(0, text.find('\n')), "THE QUICK BROWN FOX   JUMPS OVER");
}

} // namespace
} // namespace packer
