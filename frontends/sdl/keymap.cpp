// Scan code set 1 as an IBM PC/AT keyboard sends it through the 8042's translation:
// one byte for the keys of the original 83-key keyboard, E0 before the grey keys that
// the 101-key keyboard added (cursor block, right Ctrl/Alt, keypad Enter and /), and
// the release code = make code | 80h. Pause sends E1 1D 45 E1 9D C5 on press and
// nothing on release; Print Screen sends E0 2A E0 37 / E0 B7 E0 AA.
#include "frontends/sdl/keymap.hpp"

#include <array>

namespace frontends::sdl {
namespace {

struct Entry {
    std::uint8_t code = 0;  // 0: no such key
    bool grey = false;
};

constexpr std::array<Entry, SDL_NUM_SCANCODES> make_table() {
    std::array<Entry, SDL_NUM_SCANCODES> t{};
    auto set = [&](SDL_Scancode s, std::uint8_t code, bool grey = false) { t[s] = Entry{code, grey}; };
    set(SDL_SCANCODE_ESCAPE, 0x01);
    const SDL_Scancode digits[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5,
                                   SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_0};
    for (int i = 0; i < 10; ++i) set(digits[i], static_cast<std::uint8_t>(0x02 + i));
    set(SDL_SCANCODE_MINUS, 0x0C);
    set(SDL_SCANCODE_EQUALS, 0x0D);
    set(SDL_SCANCODE_BACKSPACE, 0x0E);
    set(SDL_SCANCODE_TAB, 0x0F);
    const SDL_Scancode top[] = {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_T,
                                SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_P,
                                SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_RETURN,
                                SDL_SCANCODE_LCTRL};
    for (int i = 0; i < 14; ++i) set(top[i], static_cast<std::uint8_t>(0x10 + i));
    const SDL_Scancode home[] = {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F,
                                 SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K,
                                 SDL_SCANCODE_L, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE,
                                 SDL_SCANCODE_GRAVE, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_BACKSLASH};
    for (int i = 0; i < 14; ++i) set(home[i], static_cast<std::uint8_t>(0x1E + i));
    const SDL_Scancode bottom[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V,
                                   SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_M, SDL_SCANCODE_COMMA,
                                   SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH, SDL_SCANCODE_RSHIFT,
                                   SDL_SCANCODE_KP_MULTIPLY, SDL_SCANCODE_LALT, SDL_SCANCODE_SPACE,
                                   SDL_SCANCODE_CAPSLOCK};
    for (int i = 0; i < 15; ++i) set(bottom[i], static_cast<std::uint8_t>(0x2C + i));
    for (int i = 0; i < 10; ++i) set(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), static_cast<std::uint8_t>(0x3B + i));
    set(SDL_SCANCODE_NUMLOCKCLEAR, 0x45);
    set(SDL_SCANCODE_SCROLLLOCK, 0x46);
    // The keypad: distinct codes from the main keys, whatever NumLock says.
    set(SDL_SCANCODE_KP_7, 0x47);
    set(SDL_SCANCODE_KP_8, 0x48);
    set(SDL_SCANCODE_KP_9, 0x49);
    set(SDL_SCANCODE_KP_MINUS, 0x4A);
    set(SDL_SCANCODE_KP_4, 0x4B);
    set(SDL_SCANCODE_KP_5, 0x4C);
    set(SDL_SCANCODE_KP_6, 0x4D);
    set(SDL_SCANCODE_KP_PLUS, 0x4E);
    set(SDL_SCANCODE_KP_1, 0x4F);
    set(SDL_SCANCODE_KP_2, 0x50);
    set(SDL_SCANCODE_KP_3, 0x51);
    set(SDL_SCANCODE_KP_0, 0x52);
    set(SDL_SCANCODE_KP_PERIOD, 0x53);
    set(SDL_SCANCODE_NONUSBACKSLASH, 0x56);
    set(SDL_SCANCODE_F11, 0x57);
    set(SDL_SCANCODE_F12, 0x58);
    // The grey keys of the 101-key keyboard.
    set(SDL_SCANCODE_KP_ENTER, 0x1C, true);
    set(SDL_SCANCODE_RCTRL, 0x1D, true);
    set(SDL_SCANCODE_KP_DIVIDE, 0x35, true);
    set(SDL_SCANCODE_RALT, 0x38, true);
    set(SDL_SCANCODE_HOME, 0x47, true);
    set(SDL_SCANCODE_UP, 0x48, true);
    set(SDL_SCANCODE_PAGEUP, 0x49, true);
    set(SDL_SCANCODE_LEFT, 0x4B, true);
    set(SDL_SCANCODE_RIGHT, 0x4D, true);
    set(SDL_SCANCODE_END, 0x4F, true);
    set(SDL_SCANCODE_DOWN, 0x50, true);
    set(SDL_SCANCODE_PAGEDOWN, 0x51, true);
    set(SDL_SCANCODE_INSERT, 0x52, true);
    set(SDL_SCANCODE_DELETE, 0x53, true);
    set(SDL_SCANCODE_LGUI, 0x5B, true);
    set(SDL_SCANCODE_RGUI, 0x5C, true);
    set(SDL_SCANCODE_APPLICATION, 0x5D, true);
    return t;
}

constexpr auto kTable = make_table();

std::vector<std::uint8_t> bytes_of(SDL_Scancode key, std::uint8_t release) {
    if (key == SDL_SCANCODE_PRINTSCREEN) {
        return release ? std::vector<std::uint8_t>{0xE0, 0xB7, 0xE0, 0xAA}
                       : std::vector<std::uint8_t>{0xE0, 0x2A, 0xE0, 0x37};
    }
    if (key == SDL_SCANCODE_PAUSE) {
        if (release) return {};
        return {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
    }
    if (key < 0 || key >= SDL_NUM_SCANCODES || kTable[key].code == 0) return {};
    const Entry& e = kTable[key];
    const auto code = static_cast<std::uint8_t>(e.code | release);
    if (e.grey) return {kGreyPrefix, code};
    return {code};
}

} // namespace

std::vector<std::uint8_t> set1_make(SDL_Scancode key) { return bytes_of(key, 0); }
std::vector<std::uint8_t> set1_break(SDL_Scancode key) { return bytes_of(key, kBreakBit); }

std::vector<std::uint8_t> set1_ctrl_break() { return {kGreyPrefix, 0x46, kGreyPrefix, 0xC6}; }

std::vector<std::uint8_t> set1_ctrl_break_stroke() {
    return {0x1D, kGreyPrefix, 0x46, kGreyPrefix, 0xC6, 0x9D};
}

} // namespace frontends::sdl
