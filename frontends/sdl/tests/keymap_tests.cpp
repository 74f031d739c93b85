/*
 * Tests the mapping from SDL scancodes to PC set 1 scan codes. It checks fixed make codes for many
 * keys, with each break code derived by setting bit 7 of the last byte. It also checks that no two
 * SDL scancodes share a make sequence, checks the multi-byte Pause, Print Screen and Ctrl-Break
 * sequences, and checks that every mapped key agrees with the keyboard table in
 * frontends::keyboard. The last test also requires every PC key in that table to be reachable from
 * some SDL scancode.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <set>
#include <string>

#include "frontends/sdl/keymap.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using frontends::sdl::set1_break;
using frontends::sdl::set1_make;

// Each case lists only the make bytes; the loop derives the expected break bytes from them.
TEST(Set1Keymap, MakeAndBreakCodes) {
    struct Case {
        SDL_Scancode key;
        Bytes make;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, {0x01}},       {SDL_SCANCODE_1, {0x02}},
        {SDL_SCANCODE_0, {0x0B}},            {SDL_SCANCODE_MINUS, {0x0C}},
        {SDL_SCANCODE_EQUALS, {0x0D}},       {SDL_SCANCODE_BACKSPACE, {0x0E}},
        {SDL_SCANCODE_TAB, {0x0F}},          {SDL_SCANCODE_Q, {0x10}},
        {SDL_SCANCODE_P, {0x19}},            {SDL_SCANCODE_RETURN, {0x1C}},
        {SDL_SCANCODE_LCTRL, {0x1D}},        {SDL_SCANCODE_A, {0x1E}},
        {SDL_SCANCODE_L, {0x26}},            {SDL_SCANCODE_GRAVE, {0x29}},
        {SDL_SCANCODE_LSHIFT, {0x2A}},       {SDL_SCANCODE_BACKSLASH, {0x2B}},
        {SDL_SCANCODE_Z, {0x2C}},            {SDL_SCANCODE_M, {0x32}},
        {SDL_SCANCODE_SLASH, {0x35}},        {SDL_SCANCODE_RSHIFT, {0x36}},
        {SDL_SCANCODE_KP_MULTIPLY, {0x37}},  {SDL_SCANCODE_LALT, {0x38}},
        {SDL_SCANCODE_SPACE, {0x39}},        {SDL_SCANCODE_CAPSLOCK, {0x3A}},
        {SDL_SCANCODE_F1, {0x3B}},           {SDL_SCANCODE_F10, {0x44}},
        {SDL_SCANCODE_NUMLOCKCLEAR, {0x45}}, {SDL_SCANCODE_SCROLLLOCK, {0x46}},
        {SDL_SCANCODE_KP_7, {0x47}},         {SDL_SCANCODE_KP_MINUS, {0x4A}},
        {SDL_SCANCODE_KP_5, {0x4C}},         {SDL_SCANCODE_KP_PLUS, {0x4E}},
        {SDL_SCANCODE_KP_0, {0x52}},         {SDL_SCANCODE_KP_PERIOD, {0x53}},
        {SDL_SCANCODE_F11, {0x57}},          {SDL_SCANCODE_F12, {0x58}},
        // grey keys: E0 prefix, the same second byte as their keypad twins
        {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}}, {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}},
        {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}}, {SDL_SCANCODE_RALT, {0xE0, 0x38}},
        {SDL_SCANCODE_HOME, {0xE0, 0x47}},   {SDL_SCANCODE_UP, {0xE0, 0x48}},
        {SDL_SCANCODE_PAGEUP, {0xE0, 0x49}}, {SDL_SCANCODE_LEFT, {0xE0, 0x4B}},
        {SDL_SCANCODE_RIGHT, {0xE0, 0x4D}},  {SDL_SCANCODE_END, {0xE0, 0x4F}},
        {SDL_SCANCODE_DOWN, {0xE0, 0x50}},   {SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}},
        {SDL_SCANCODE_INSERT, {0xE0, 0x52}}, {SDL_SCANCODE_DELETE, {0xE0, 0x53}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set1_make(c.key), c.make) << SDL_GetScancodeName(c.key);
        Bytes release = c.make;
        // Example: Escape 0x01 breaks as 0x81, and Up E0 48 breaks as E0 C8, keeping the prefix.
        release.back() |= 0x80;
        EXPECT_EQ(set1_break(c.key), release) << SDL_GetScancodeName(c.key);
    }
}

// Sweeps every SDL scancode: a key with bytes must have a make sequence no other key has, so
// keypad 7 (47) and Home (E0 47) stay apart.
TEST(Set1Keymap, KeypadAndMainKeysNeverShareACode) {
    std::set<Bytes> seen;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const Bytes make = set1_make(static_cast<SDL_Scancode>(sc));
        if (make.empty()) continue;
        EXPECT_TRUE(seen.insert(make).second) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
        // Pause's sequence ends in release bytes, so bit 7 of its last byte is set and it is
        // exempt from the press check.
        if (make[0] != 0xE1) {  // Pause sends its release with the press
            EXPECT_FALSE(make.back() & 0x80) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
        }
    }
    // At least 100 distinct sequences are required, so an almost empty map cannot pass the loop's
    // checks trivially.
    EXPECT_GE(seen.size(), 100u);
}

TEST(Set1Keymap, SpecialKeys) {
    // Pause sends press and release at once, so it has nothing to send on release.
    EXPECT_EQ(set1_make(SDL_SCANCODE_PAUSE), (Bytes{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
    EXPECT_TRUE(set1_break(SDL_SCANCODE_PAUSE).empty());
    EXPECT_EQ(set1_make(SDL_SCANCODE_PRINTSCREEN), (Bytes{0xE0, 0x2A, 0xE0, 0x37}));
    // The release of Print Screen undoes its two prefixed pairs in reverse order, each with bit 7
    // set.
    EXPECT_EQ(set1_break(SDL_SCANCODE_PRINTSCREEN), (Bytes{0xE0, 0xB7, 0xE0, 0xAA}));
    EXPECT_EQ(frontends::sdl::set1_ctrl_break(), (Bytes{0xE0, 0x46, 0xE0, 0xC6}));
    // The stroke wraps the Ctrl-Break pair in a press and release of left Ctrl.
    EXPECT_EQ(frontends::sdl::set1_ctrl_break_stroke(), (Bytes{0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}));
    // A key with no PC counterpart, or none at all, sends no bytes.
    EXPECT_TRUE(set1_make(SDL_SCANCODE_UNKNOWN).empty());
    EXPECT_TRUE(set1_make(SDL_SCANCODE_F13).empty());
}

// The window sends for each key what the keyboard table gives the PC key at its place: the
// character it types and the key-script name it has agree with the key script's, and every
// key the PC has can be reached.
TEST(Set1Keymap, AgreesWithTheKeyboardTable) {
    namespace kb = frontends::keyboard;
    using frontends::sdl::pc_key;
    // For one SDL key, checks the PC key it maps to and that its make and break bytes equal the
    // keyboard table's for that key; the trace names both keys in any failure.
    const auto sends = [](SDL_Scancode sc, kb::Key k) {
        SCOPED_TRACE(std::string(SDL_GetScancodeName(sc)) + " as " + std::string(kb::name(k)));
        EXPECT_EQ(pc_key(sc), k);
        EXPECT_EQ(set1_make(sc), kb::make_bytes(k));
        EXPECT_EQ(set1_break(sc), kb::break_bytes(k));
    };
    // The main block by the character each key types.
    for (char c = 'a'; c <= 'z'; ++c)
        sends(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a')), kb::char_stroke(c)->key);
    for (char c = '1'; c <= '9'; ++c)
        sends(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1')), kb::char_stroke(c)->key);
    const std::pair<SDL_Scancode, char> typing[] = {
        {SDL_SCANCODE_0, '0'},           {SDL_SCANCODE_MINUS, '-'},     {SDL_SCANCODE_EQUALS, '='},
        {SDL_SCANCODE_LEFTBRACKET, '['}, {SDL_SCANCODE_RIGHTBRACKET, ']'}, {SDL_SCANCODE_BACKSLASH, '\\'},
        {SDL_SCANCODE_SEMICOLON, ';'},   {SDL_SCANCODE_APOSTROPHE, '\''}, {SDL_SCANCODE_GRAVE, '`'},
        {SDL_SCANCODE_COMMA, ','},       {SDL_SCANCODE_PERIOD, '.'},    {SDL_SCANCODE_SLASH, '/'},
        {SDL_SCANCODE_SPACE, ' '},
    };
    // Each key must map to the key the table uses to type that character.
    for (const auto& [sc, c] : typing) sends(sc, kb::char_stroke(c)->key);
    // The keys of key scripts by their names.
    const std::pair<SDL_Scancode, const char*> named[] = {
        {SDL_SCANCODE_RETURN, "Enter"}, {SDL_SCANCODE_TAB, "Tab"},       {SDL_SCANCODE_ESCAPE, "Esc"},
        {SDL_SCANCODE_BACKSPACE, "Backspace"}, {SDL_SCANCODE_UP, "Up"},  {SDL_SCANCODE_DOWN, "Down"},
        {SDL_SCANCODE_LEFT, "Left"},    {SDL_SCANCODE_RIGHT, "Right"},   {SDL_SCANCODE_HOME, "Home"},
        {SDL_SCANCODE_END, "End"},      {SDL_SCANCODE_INSERT, "Ins"},    {SDL_SCANCODE_DELETE, "Del"},
        {SDL_SCANCODE_PAGEUP, "PgUp"},  {SDL_SCANCODE_PAGEDOWN, "PgDn"}, {SDL_SCANCODE_F1, "F1"},
        {SDL_SCANCODE_F10, "F10"},      {SDL_SCANCODE_F11, "F11"},       {SDL_SCANCODE_F12, "F12"},
        {SDL_SCANCODE_KP_MINUS, "KP-"}, {SDL_SCANCODE_KP_PLUS, "KP+"},   {SDL_SCANCODE_PAUSE, "Ctrl-Break"},
    };
    // Pause is expected to be the key the table names Ctrl-Break.
    for (const auto& [sc, name] : named) sends(sc, kb::named_stroke(name)->key);
    // The window's fixed Ctrl-Break stroke must match the table's stroke for that name byte for
    // byte.
    EXPECT_EQ(frontends::sdl::set1_ctrl_break_stroke(), kb::stroke_bytes(*kb::named_stroke("Ctrl-Break")));
    // The keypad, the modifiers and the other grey keys.
    const std::pair<SDL_Scancode, kb::Key> others[] = {
        {SDL_SCANCODE_KP_0, kb::Key::Numpad0},       {SDL_SCANCODE_KP_1, kb::Key::Numpad1},
        {SDL_SCANCODE_KP_2, kb::Key::Numpad2},       {SDL_SCANCODE_KP_3, kb::Key::Numpad3},
        {SDL_SCANCODE_KP_4, kb::Key::Numpad4},       {SDL_SCANCODE_KP_5, kb::Key::Numpad5},
        {SDL_SCANCODE_KP_6, kb::Key::Numpad6},       {SDL_SCANCODE_KP_7, kb::Key::Numpad7},
        {SDL_SCANCODE_KP_8, kb::Key::Numpad8},       {SDL_SCANCODE_KP_9, kb::Key::Numpad9},
        {SDL_SCANCODE_KP_PERIOD, kb::Key::NumpadDecimal}, {SDL_SCANCODE_KP_MULTIPLY, kb::Key::NumpadMultiply},
        {SDL_SCANCODE_KP_DIVIDE, kb::Key::NumpadDivide}, {SDL_SCANCODE_KP_ENTER, kb::Key::NumpadEnter},
        {SDL_SCANCODE_NUMLOCKCLEAR, kb::Key::NumLock}, {SDL_SCANCODE_SCROLLLOCK, kb::Key::ScrollLock},
        {SDL_SCANCODE_CAPSLOCK, kb::Key::CapsLock},  {SDL_SCANCODE_LSHIFT, kb::Key::ShiftLeft},
        {SDL_SCANCODE_RSHIFT, kb::Key::ShiftRight},  {SDL_SCANCODE_LCTRL, kb::Key::ControlLeft},
        {SDL_SCANCODE_RCTRL, kb::Key::ControlRight}, {SDL_SCANCODE_LALT, kb::Key::AltLeft},
        {SDL_SCANCODE_RALT, kb::Key::AltRight},      {SDL_SCANCODE_LGUI, kb::Key::MetaLeft},
        {SDL_SCANCODE_RGUI, kb::Key::MetaRight},     {SDL_SCANCODE_APPLICATION, kb::Key::ContextMenu},
        {SDL_SCANCODE_NONUSBACKSLASH, kb::Key::IntlBackslash}, {SDL_SCANCODE_PRINTSCREEN, kb::Key::PrintScreen},
    };
    for (const auto& [sc, k] : others) sends(sc, k);
    // Every SDL key that sends bytes sends its PC key's, and every PC key has an SDL key.
    std::set<kb::Key> reached;
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
        const auto sc = static_cast<SDL_Scancode>(i);
        // An SDL key with no PC key must send no bytes.
        if (pc_key(sc) == kb::Key::Unidentified) {
            EXPECT_TRUE(set1_make(sc).empty()) << SDL_GetScancodeName(sc);
            continue;
        }
        reached.insert(pc_key(sc));
        // Every mapped key, including those not listed above, must agree with the table.
        sends(sc, pc_key(sc));
    }
    // Every Key value from 1 up to kKeyCount - 1 must be reached by some SDL scancode.
    for (std::size_t i = 1; i < kb::kKeyCount; ++i)
        EXPECT_TRUE(reached.count(static_cast<kb::Key>(i))) << kb::name(static_cast<kb::Key>(i));
}

} // namespace
