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
