/*
 * Checks the keyboard table on its own. Every key has a distinct name and a distinct make
 * sequence, and its break follows from the make. Strokes wrap the key in its modifiers. Each
 * printable character maps to one main-block key and Shift state. Named keys are found whatever
 * their case. The Alt-keypad sequences and the UTF-8 decoder give the expected results.
 */
#include "frontends/keyboard/keyboard.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <utility>

namespace frontends::keyboard {
namespace {

// Turns a raw index into a Key so the tests can walk the table. kKeyCount serves as the first
// index past it, and that index must read as Unidentified with no bytes.
Key key_at(std::size_t i) { return static_cast<Key>(i); }

TEST(UsKeyboard, EveryKeyHasCodesAndANameOfItsOwn) {
    std::set<Bytes> makes;
    std::set<std::string_view> names;
    // The walk starts at 1, so index 0 is not part of this loop; Unidentified is checked by itself
    // after it.
    for (std::size_t i = 1; i < kKeyCount; ++i) {
        const Key k = key_at(i);
        SCOPED_TRACE(name(k));
        EXPECT_TRUE(names.insert(name(k)).second);
        const Bytes make = make_bytes(k);
        ASSERT_FALSE(make.empty());
        EXPECT_TRUE(makes.insert(make).second) << "make code shared";
        const Code c = code(k);
        // Keys whose code has a zero make value have multi-byte sequences that the single-code
        // rules below do not describe.
        if (c.make == 0) continue;  // Print Screen and Pause: checked below
        EXPECT_LT(c.make, kBreakBit);
        // A key's make is its code alone, or the grey prefix followed by the code.
        EXPECT_EQ(make, (c.grey ? Bytes{kGreyPrefix, c.make} : Bytes{c.make}));
        Bytes release = make;
        // The release sets the break bit in the last make byte only, so a grey key keeps its
        // prefix: a make of E0 48 gives E0 C8.
        release.back() |= kBreakBit;
        EXPECT_EQ(break_bytes(k), release);
    }
    EXPECT_EQ(name(Key::Unidentified), "Unidentified");
    EXPECT_TRUE(make_bytes(Key::Unidentified).empty());
    EXPECT_TRUE(break_bytes(Key::Unidentified).empty());
    EXPECT_EQ(name(key_at(kKeyCount)), "Unidentified");
    EXPECT_TRUE(make_bytes(key_at(kKeyCount)).empty());
}

TEST(UsKeyboard, StrokesPressAndReleaseWithModifiersAround) {
    // Modifiers go down before the key and come up after it in reverse order. With both held, Ctrl
    // is pressed first and let go last. Unidentified gives no bytes even with modifiers set.
    const std::pair<Stroke, Bytes> cases[] = {
        {{Key::KeyA}, {0x1E, 0x9E}},
        {{Key::KeyA, true}, {0x2A, 0x1E, 0x9E, 0xAA}},
        {{Key::KeyC, false, true}, {0x1D, 0x2E, 0xAE, 0x9D}},
        {{Key::Tab, true, true}, {0x1D, 0x2A, 0x0F, 0x8F, 0xAA, 0x9D}},
        {{Key::ArrowUp}, {0xE0, 0x48, 0xE0, 0xC8}},
        {{Key::Numpad8}, {0x48, 0xC8}},
        {{Key::NumpadEnter}, {0xE0, 0x1C, 0xE0, 0x9C}},
        {{Key::PrintScreen}, {0xE0, 0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA}},
        {{Key::Pause}, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
        {{Key::Pause, false, true}, {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}},  // Ctrl-Break
        {{Key::Unidentified, true, true}, {}},
    };
    // stroke_bytes is checked here for the whole press-and-release of each case.
    for (const auto& [stroke, bytes] : cases) EXPECT_EQ(stroke_bytes(stroke), bytes) << name(stroke.key);
    // Down and up on their own, as a window sends them.
    EXPECT_EQ(make_bytes(Key::Pause, true), (Bytes{0xE0, 0x46, 0xE0, 0xC6}));
    // Pause has no break sequence of its own, so a lone key-up for it sends nothing.
    EXPECT_TRUE(break_bytes(Key::Pause).empty());
    // The flag changes the make bytes for Pause only; for KeyC they are the same with or without
    // it.
    EXPECT_EQ(make_bytes(Key::KeyC, true), make_bytes(Key::KeyC));
    EXPECT_EQ(break_bytes(Key::PrintScreen), (Bytes{0xE0, 0xB7, 0xE0, 0xAA}));
}

TEST(UsKeyboard, TypesEveryPrintableCharacterWithAKeyOfTheMainBlock) {
    // Holds each (key, shift) pair already used, so two characters on the same key and Shift state
    // are caught.
    std::set<std::pair<Key, bool>> used;
    for (char c = 0x20; c < 0x7F; ++c) {
        SCOPED_TRACE(std::string(1, c));
        const auto s = char_stroke(c);
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->ctrl);
        EXPECT_FALSE(code(s->key).grey);
        EXPECT_TRUE(used.insert({s->key, s->shift}).second) << "two characters on one key";
        // Letters share a key with their other case and differ only in Shift.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            EXPECT_EQ(s->shift, std::isupper(static_cast<unsigned char>(c)) != 0);
            EXPECT_EQ(s->key, char_stroke(static_cast<char>(std::tolower(c)))->key);
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            EXPECT_FALSE(s->shift);
        }
    }
    const std::pair<char, Stroke> places[] = {
        {' ', {Key::Space}},         {'0', {Key::Digit0}},       {'q', {Key::KeyQ}},
        {'~', {Key::Backquote, true}}, {'"', {Key::Quote, true}}, {'|', {Key::Backslash, true}},
        {'?', {Key::Slash, true}},   {'{', {Key::BracketLeft, true}},
    };
    for (const auto& [c, stroke] : places) EXPECT_EQ(char_stroke(c), stroke) << c;
    // Control characters, DEL and bytes from 0x80 upward have no stroke.
    for (const char c : {'\0', '\t', '\n', '\r', '\x1b', '\x7f', '\x80', '\xe9'})
        EXPECT_FALSE(char_stroke(c)) << int(c);
}

TEST(UsKeyboard, FindsNamedKeysWhateverTheirCase) {
    const std::pair<std::string_view, Stroke> found[] = {
        {"Enter", {Key::Enter}},         {"eNTER", {Key::Enter}},
        {"S-TAB", {Key::Tab, true}},     {"kp-", {Key::NumpadSubtract}},
        {"ctrl-break", {Key::Pause, false, true}}, {"CTRL-C", {Key::KeyC, false, true}},
        {"pgdn", {Key::PageDown}},       {"f12", {Key::F12}},
    };
    for (const auto& [n, stroke] : found) EXPECT_EQ(named_stroke(n), stroke) << n;
    // Lookup takes no trailing space, no unlisted F-key, no bare modifier, no Pause alone, no
    // table key name and no wait directive.
    for (const std::string_view n : {"", "Enter ", "F13", "F0", "Shift", "Pause", "KeyA", "wait:5"})
        EXPECT_FALSE(named_stroke(n)) << n;
    // Names that differ only in case would make case-insensitive lookup ambiguous, so their
    // lower-case forms must all be distinct.
    std::set<std::string> lowered;
    for (const NamedKey& k : named_keys()) {
        std::string n(k.name);
        for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(lowered.insert(n).second) << k.name << " twice";
        EXPECT_EQ(named_stroke(k.name), k.stroke) << k.name;
    }
}

} // namespace
// A code typed with Alt and the keypad: Alt, each decimal digit pressed and let go, Alt
// let go.
TEST(UsKeyboard, TypesACodeWithAltAndTheKeypad) {
    // 130 is typed as the digits 1, 3 and 0, each pressed and released between Alt's press and
    // release. 9 needs one digit pair and no leading zeros.
    EXPECT_EQ(alt_keypad_bytes(130), (Bytes{0x38, 0x4F, 0xCF, 0x51, 0xD1, 0x52, 0xD2, 0xB8}));
    EXPECT_EQ(alt_keypad_bytes(9), (Bytes{0x38, 0x49, 0xC9, 0xB8}));
}

// decode_utf8 returns nullopt for bytes that can never be UTF-8. For a valid but cut-off start it
// returns a value with length 0.
TEST(UsKeyboard, DecodesUtf8AndRefusesWhatIsNot) {
    struct Case {
        std::string_view text;
        char32_t code_point;
        std::size_t length;  // 0: incomplete
        bool utf8;
    };
    const Case cases[] = {
        {"a", U'a', 1, true},
        {"\xc3\xa9!", U'\u00e9', 2, true},
        {"\xe2\x94\x80", U'\u2500', 3, true},
        {"\xf0\x9f\x98\x80", U'\U0001F600', 4, true},
        {"\xe2\x94", 0, 0, true},            // more may follow
        {"\xc0\xaf", 0, 0, false},           // overlong
        {"\xed\xa0\x80", 0, 0, false},      // a surrogate
        {"\xc3(", 0, 0, false},               // no continuation
        {"\x80", 0, 0, false},                // a continuation alone
        {"\xf5\x80\x80\x80", 0, 0, false}, // past Unicode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto u = decode_utf8(c.text);
        ASSERT_EQ(u.has_value(), c.utf8);
        if (!u) continue;
        EXPECT_EQ(u->length, c.length);
        // A code point is only compared when the sequence is complete.
        if (c.length) {
            EXPECT_EQ(u->code_point, c.code_point);
        }
    }
}

} // namespace frontends::keyboard
