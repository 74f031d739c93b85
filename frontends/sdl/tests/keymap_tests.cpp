#include <gtest/gtest.h>

#include <SDL.h>

#include <set>

#include "frontends/sdl/keymap.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using frontends::sdl::set1_break;
using frontends::sdl::set1_make;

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
        release.back() |= 0x80;
        EXPECT_EQ(set1_break(c.key), release) << SDL_GetScancodeName(c.key);
    }
}

TEST(Set1Keymap, KeypadAndMainKeysNeverShareACode) {
    std::set<Bytes> seen;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const Bytes make = set1_make(static_cast<SDL_Scancode>(sc));
        if (make.empty()) continue;
        EXPECT_TRUE(seen.insert(make).second) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
        if (make[0] != 0xE1) {  // Pause sends its release with the press
            EXPECT_FALSE(make.back() & 0x80) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
        }
    }
    EXPECT_GE(seen.size(), 100u);
}

TEST(Set1Keymap, SpecialKeys) {
    EXPECT_EQ(set1_make(SDL_SCANCODE_PAUSE), (Bytes{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
    EXPECT_TRUE(set1_break(SDL_SCANCODE_PAUSE).empty());
    EXPECT_EQ(set1_make(SDL_SCANCODE_PRINTSCREEN), (Bytes{0xE0, 0x2A, 0xE0, 0x37}));
    EXPECT_EQ(set1_break(SDL_SCANCODE_PRINTSCREEN), (Bytes{0xE0, 0xB7, 0xE0, 0xAA}));
    EXPECT_EQ(frontends::sdl::set1_ctrl_break(), (Bytes{0xE0, 0x46, 0xE0, 0xC6}));
    EXPECT_EQ(frontends::sdl::set1_ctrl_break_stroke(), (Bytes{0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}));
    EXPECT_TRUE(set1_make(SDL_SCANCODE_UNKNOWN).empty());
    EXPECT_TRUE(set1_make(SDL_SCANCODE_F13).empty());
}

} // namespace
