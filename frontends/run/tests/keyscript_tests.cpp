/*
 * Tests parse_key_script, which turns a key script into steps that each hold a keystroke's bytes
 * and a wait in milliseconds. Successful scripts are flattened to one byte sequence and compared
 * as hex text. Other tests check that each key and each pause keeps a step of its own, that code
 * page characters go through keyboard::alt_keypad_bytes, and that refusals throw KeyScriptError
 * with a position and a message.
 */
#include "frontends/run/keyscript.hpp"

#include "frontends/keyboard/keyboard.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace frontends {
namespace {

using Bytes = std::vector<std::uint8_t>;

// All bytes of a parsed script, pauses shown as a single 00h byte.
Bytes flatten(const std::vector<ScriptStep>& steps) {
    // The marker goes in only when wait_ms is above 0, so "a{WAIT:0}b" flattens exactly like "ab".
    Bytes out;
    for (const ScriptStep& s : steps) {
        if (s.wait_ms > 0) out.push_back(0x00);
        out.insert(out.end(), s.stroke.bytes.begin(), s.stroke.bytes.end());
    }
    return out;
}

// Each byte becomes two uppercase hex digits and a space; buf holds those three characters plus
// the terminator. Comparing strings rather than vectors makes a failure print both sequences
// readably.
std::string hex(const Bytes& b) {
    std::string s;
    char buf[4];
    for (std::uint8_t v : b) {
        std::snprintf(buf, sizeof buf, "%02X ", v);
        s += buf;
    }
    return s;
}

struct Good {
    const char* script;
    Bytes bytes;
};

TEST(KeyScript, TypesCharactersAndNamedKeys) {
    // Key names match regardless of case, as the {enter}{ENTER}, {f12}, {kp+}, {ctrl-c} and
    // {WAIT:0} cases show. A doubled brace types one literal brace, so "{{}}" gives two keys.
    const Good cases[] = {
        {"", {}},
        {"a", {0x1E, 0x9E}},
        {"A", {0x2A, 0x1E, 0x9E, 0xAA}},
        {"1!", {0x02, 0x82, 0x2A, 0x02, 0x82, 0xAA}},
        {" ", {0x39, 0xB9}},
        {"zM", {0x2C, 0xAC, 0x2A, 0x32, 0xB2, 0xAA}},
        {"-_=+", {0x0C, 0x8C, 0x2A, 0x0C, 0x8C, 0xAA, 0x0D, 0x8D, 0x2A, 0x0D, 0x8D, 0xAA}},
        {"[]\\", {0x1A, 0x9A, 0x1B, 0x9B, 0x2B, 0xAB}},
        {";:'\"", {0x27, 0xA7, 0x2A, 0x27, 0xA7, 0xAA, 0x28, 0xA8, 0x2A, 0x28, 0xA8, 0xAA}},
        {"`~", {0x29, 0xA9, 0x2A, 0x29, 0xA9, 0xAA}},
        {",./<>?", {0x33, 0xB3, 0x34, 0xB4, 0x35, 0xB5, 0x2A, 0x33, 0xB3, 0xAA, 0x2A, 0x34,
                    0xB4, 0xAA, 0x2A, 0x35, 0xB5, 0xAA}},
        {"@#$%^&*()", {0x2A, 0x03, 0x83, 0xAA, 0x2A, 0x04, 0x84, 0xAA, 0x2A, 0x05, 0x85, 0xAA,
                       0x2A, 0x06, 0x86, 0xAA, 0x2A, 0x07, 0x87, 0xAA, 0x2A, 0x08, 0x88, 0xAA,
                       0x2A, 0x09, 0x89, 0xAA, 0x2A, 0x0A, 0x8A, 0xAA, 0x2A, 0x0B, 0x8B, 0xAA}},
        {"|", {0x2A, 0x2B, 0xAB, 0xAA}},
        {"{{}}", {0x2A, 0x1A, 0x9A, 0xAA, 0x2A, 0x1B, 0x9B, 0xAA}},
        {"{Enter}", {0x1C, 0x9C}},
        {"{enter}{ENTER}", {0x1C, 0x9C, 0x1C, 0x9C}},
        {"{Tab}", {0x0F, 0x8F}},
        {"{S-Tab}", {0x2A, 0x0F, 0x8F, 0xAA}},
        {"{Esc}", {0x01, 0x81}},
        {"{Backspace}", {0x0E, 0x8E}},
        {"{Up}{Down}", {0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0x50, 0xE0, 0xD0}},
        {"{Left}{Right}", {0xE0, 0x4B, 0xE0, 0xCB, 0xE0, 0x4D, 0xE0, 0xCD}},
        {"{Home}{End}", {0xE0, 0x47, 0xE0, 0xC7, 0xE0, 0x4F, 0xE0, 0xCF}},
        {"{Ins}{Del}", {0xE0, 0x52, 0xE0, 0xD2, 0xE0, 0x53, 0xE0, 0xD3}},
        {"{PgUp}{PgDn}", {0xE0, 0x49, 0xE0, 0xC9, 0xE0, 0x51, 0xE0, 0xD1}},
        {"{F1}{F10}", {0x3B, 0xBB, 0x44, 0xC4}},
        {"{F11}{f12}", {0x57, 0xD7, 0x58, 0xD8}},
        {"{KP-}{kp+}", {0x4A, 0xCA, 0x4E, 0xCE}},
        {"{Ctrl-Break}", {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}},
        {"{ctrl-c}", {0x1D, 0x2E, 0xAE, 0x9D}},
        {"a{wait:250}b", {0x1E, 0x9E, 0x00, 0x30, 0xB0}},
        {"a{WAIT:0}b", {0x1E, 0x9E, 0x30, 0xB0}},
    };
    for (const Good& c : cases) {
        // Labels any mismatch with the script that caused it, since all cases share one test.
        SCOPED_TRACE(c.script);
        EXPECT_EQ(hex(flatten(parse_key_script(c.script))), hex(c.bytes));
    }
}

// "x{wait:1500}{Enter}" gives three steps: x with no wait, a pause with no bytes, then Enter. A
// pause is therefore never folded into the key that follows it.
TEST(KeyScript, KeepsOneStepPerKeyAndPause) {
    const auto steps = parse_key_script("x{wait:1500}{Enter}");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].wait_ms, 0);
    EXPECT_EQ(steps[1].wait_ms, 1500);
    EXPECT_TRUE(steps[1].stroke.bytes.empty());
    EXPECT_EQ(steps[2].stroke.bytes, (Bytes{0x1C, 0x9C}));
}

struct Bad {
    const char* script;
    std::size_t position;
    const char* message_part;
};

// Characters of code page 437 above 7Fh, written in UTF-8, are typed by their code as with
// Alt and the keypad; the BIOS gives the program that code with scan code 0.
TEST(KeyScript, TypesCodePageCharactersWithAltAndTheKeypad) {
    // Each two-byte UTF-8 sequence after "Zo" becomes a single step, so the four steps are two
    // plain letters and two Alt+keypad entries.
    const auto steps = parse_key_script("Zo\xc3\xab\xc2\xa3");
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[2].stroke.bytes, keyboard::alt_keypad_bytes(0x89));  // ë
    EXPECT_EQ(steps[3].stroke.bytes, keyboard::alt_keypad_bytes(0x9C));  // £
}

// Positions count from 1 and point at the offending place. Examples: the unclosed '{' in
// "a{b{Enter}" is at 2, the stray '}' in "{Enter}}" is at 8, a bad key name starts at 2 just
// inside its brace, and a bad wait number starts at 7, just after "{wait:". A wait value that
// overflows gets the "whole number" message, while one that fits but is too large is refused as
// "longer than".
TEST(KeyScript, RefusesMalformedScriptsWithPosition) {
    const Bad cases[] = {
        {"ab{Enter", 3, "'{' without '}'"},
        {"{", 1, "'{' without '}'"},
        {"a{b{Enter}", 2, "'{' without '}'"},
        {"abc}", 4, "'}' without '{'"},
        {"{Enter}}", 8, "'}' without '{'"},
        {"xy{Foo}", 4, "unknown key name {Foo}"},
        {"{}", 2, "empty key name"},
        {"{F13}", 2, "unknown key name {F13}"},
        {"{Shift}", 2, "unknown key name"},
        {"{a\nb}", 2, "unknown key name {a\\x0Ab}"},  // the message stays one line
        {"{wait:}", 7, "whole number"},
        {"{wait:12x}", 7, "whole number"},
        {"{wait:-5}", 7, "whole number"},
        {"{wait:99999999999999999999}", 7, "whole number"},
        {"{wait:2000000000}", 7, "longer than"},
        {"ab\ncd", 3, "0Ah cannot be typed (use {Enter})"},
        {"\t", 1, "(use {Tab})"},
        {"caf\xc5\x91", 4, "'\xc5\x91' (U+0151) is not in code page 437"},
        {"caf\xc3", 4, "byte C3h is no UTF-8"},
        {"a\xa9", 2, "byte A9h is no UTF-8"},
        {"\x7f", 1, "7Fh cannot be typed"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.script);
        try {
            parse_key_script(c.script);
            ADD_FAILURE() << "accepted";
        } catch (const KeyScriptError& e) {
            EXPECT_EQ(e.position, c.position);
            EXPECT_NE(e.message.find(c.message_part), std::string::npos) << e.message;
        }
    }
}

} // namespace
} // namespace frontends
