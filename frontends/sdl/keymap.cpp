// SDL scan codes name keys by their place on a USB keyboard; each is mapped to the key at that
// place on the PC keyboard, whose bytes come from frontends/keyboard.
#include "frontends/sdl/keymap.hpp"

#include <array>

namespace frontends::sdl {
namespace {

using keyboard::Key;

// One row of the table below: the SDL code is the slot it fills in kTable, and the PC key is the
// value stored there.
struct Pair {
    SDL_Scancode sdl;
    Key pc;
};

// The order of the rows does not matter, because make_table stores each row by its SDL code. An
// SDL code listed twice would keep its later row. Codes that are not listed stay at the
// value-initialized Key, the enumerator whose value is zero.
constexpr Pair kPairs[] = {
    // The main block and the function keys.
    {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_1, Key::Digit1},
    {SDL_SCANCODE_2, Key::Digit2}, {SDL_SCANCODE_3, Key::Digit3}, {SDL_SCANCODE_4, Key::Digit4},
    {SDL_SCANCODE_5, Key::Digit5}, {SDL_SCANCODE_6, Key::Digit6}, {SDL_SCANCODE_7, Key::Digit7},
    {SDL_SCANCODE_8, Key::Digit8}, {SDL_SCANCODE_9, Key::Digit9}, {SDL_SCANCODE_0, Key::Digit0},
    {SDL_SCANCODE_MINUS, Key::Minus}, {SDL_SCANCODE_EQUALS, Key::Equal},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace}, {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_Q, Key::KeyQ}, {SDL_SCANCODE_W, Key::KeyW}, {SDL_SCANCODE_E, Key::KeyE},
    {SDL_SCANCODE_R, Key::KeyR}, {SDL_SCANCODE_T, Key::KeyT}, {SDL_SCANCODE_Y, Key::KeyY},
    {SDL_SCANCODE_U, Key::KeyU}, {SDL_SCANCODE_I, Key::KeyI}, {SDL_SCANCODE_O, Key::KeyO},
    {SDL_SCANCODE_P, Key::KeyP}, {SDL_SCANCODE_LEFTBRACKET, Key::BracketLeft},
    {SDL_SCANCODE_RIGHTBRACKET, Key::BracketRight}, {SDL_SCANCODE_RETURN, Key::Enter},
    {SDL_SCANCODE_LCTRL, Key::ControlLeft}, {SDL_SCANCODE_A, Key::KeyA},
    {SDL_SCANCODE_S, Key::KeyS}, {SDL_SCANCODE_D, Key::KeyD}, {SDL_SCANCODE_F, Key::KeyF},
    {SDL_SCANCODE_G, Key::KeyG}, {SDL_SCANCODE_H, Key::KeyH}, {SDL_SCANCODE_J, Key::KeyJ},
    {SDL_SCANCODE_K, Key::KeyK}, {SDL_SCANCODE_L, Key::KeyL},
    {SDL_SCANCODE_SEMICOLON, Key::Semicolon}, {SDL_SCANCODE_APOSTROPHE, Key::Quote},
    {SDL_SCANCODE_GRAVE, Key::Backquote}, {SDL_SCANCODE_LSHIFT, Key::ShiftLeft},
    {SDL_SCANCODE_BACKSLASH, Key::Backslash}, {SDL_SCANCODE_Z, Key::KeyZ},
    {SDL_SCANCODE_X, Key::KeyX}, {SDL_SCANCODE_C, Key::KeyC}, {SDL_SCANCODE_V, Key::KeyV},
    {SDL_SCANCODE_B, Key::KeyB}, {SDL_SCANCODE_N, Key::KeyN}, {SDL_SCANCODE_M, Key::KeyM},
    {SDL_SCANCODE_COMMA, Key::Comma}, {SDL_SCANCODE_PERIOD, Key::Period},
    {SDL_SCANCODE_SLASH, Key::Slash}, {SDL_SCANCODE_RSHIFT, Key::ShiftRight},
    {SDL_SCANCODE_LALT, Key::AltLeft}, {SDL_SCANCODE_SPACE, Key::Space},
    {SDL_SCANCODE_CAPSLOCK, Key::CapsLock}, {SDL_SCANCODE_F1, Key::F1}, {SDL_SCANCODE_F2, Key::F2},
    {SDL_SCANCODE_F3, Key::F3}, {SDL_SCANCODE_F4, Key::F4}, {SDL_SCANCODE_F5, Key::F5},
    {SDL_SCANCODE_F6, Key::F6}, {SDL_SCANCODE_F7, Key::F7}, {SDL_SCANCODE_F8, Key::F8},
    {SDL_SCANCODE_F9, Key::F9}, {SDL_SCANCODE_F10, Key::F10}, {SDL_SCANCODE_F11, Key::F11},
    {SDL_SCANCODE_F12, Key::F12}, {SDL_SCANCODE_NONUSBACKSLASH, Key::IntlBackslash},
    {SDL_SCANCODE_SCROLLLOCK, Key::ScrollLock}, {SDL_SCANCODE_PRINTSCREEN, Key::PrintScreen},
    {SDL_SCANCODE_PAUSE, Key::Pause},
    // The keypad: keys of their own, whatever NumLock says.
    {SDL_SCANCODE_NUMLOCKCLEAR, Key::NumLock}, {SDL_SCANCODE_KP_DIVIDE, Key::NumpadDivide},
    {SDL_SCANCODE_KP_MULTIPLY, Key::NumpadMultiply}, {SDL_SCANCODE_KP_MINUS, Key::NumpadSubtract},
    {SDL_SCANCODE_KP_7, Key::Numpad7}, {SDL_SCANCODE_KP_8, Key::Numpad8},
    {SDL_SCANCODE_KP_9, Key::Numpad9}, {SDL_SCANCODE_KP_PLUS, Key::NumpadAdd},
    {SDL_SCANCODE_KP_4, Key::Numpad4}, {SDL_SCANCODE_KP_5, Key::Numpad5},
    {SDL_SCANCODE_KP_6, Key::Numpad6}, {SDL_SCANCODE_KP_1, Key::Numpad1},
    {SDL_SCANCODE_KP_2, Key::Numpad2}, {SDL_SCANCODE_KP_3, Key::Numpad3},
    {SDL_SCANCODE_KP_ENTER, Key::NumpadEnter}, {SDL_SCANCODE_KP_0, Key::Numpad0},
    {SDL_SCANCODE_KP_PERIOD, Key::NumpadDecimal},
    // The cursor block and the other keys the 101/104-key keyboard added.
    {SDL_SCANCODE_INSERT, Key::Insert}, {SDL_SCANCODE_HOME, Key::Home},
    {SDL_SCANCODE_PAGEUP, Key::PageUp}, {SDL_SCANCODE_DELETE, Key::Delete},
    {SDL_SCANCODE_END, Key::End}, {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
    {SDL_SCANCODE_UP, Key::ArrowUp}, {SDL_SCANCODE_LEFT, Key::ArrowLeft},
    {SDL_SCANCODE_DOWN, Key::ArrowDown}, {SDL_SCANCODE_RIGHT, Key::ArrowRight},
    {SDL_SCANCODE_RCTRL, Key::ControlRight}, {SDL_SCANCODE_RALT, Key::AltRight},
    {SDL_SCANCODE_LGUI, Key::MetaLeft}, {SDL_SCANCODE_RGUI, Key::MetaRight},
    {SDL_SCANCODE_APPLICATION, Key::ContextMenu},
};

// Runs at compile time and turns the short list into a direct lookup by scan code, so pc_key costs
// one bounds check and one array read.
constexpr std::array<Key, SDL_NUM_SCANCODES> make_table() {
    // The braces value-initialize every slot, so each code without a row holds Key's zero value
    // rather than an indeterminate one.
    std::array<Key, SDL_NUM_SCANCODES> t{};
    for (const Pair& p : kPairs) t[p.sdl] = p.pc;
    return t;
}

// Built once as a constant; every pc_key call reads it and nothing writes to it afterwards.
constexpr auto kTable = make_table();

} // namespace

keyboard::Key pc_key(SDL_Scancode key) {
    // The scan code is an enum value from the host, so it is checked against the table's size
    // before indexing. Negative values, and any value at or past SDL_NUM_SCANCODES, get
    // Unidentified instead of a read outside kTable.
    if (key < 0 || key >= SDL_NUM_SCANCODES) return Key::Unidentified;
    return kTable[key];
}

// Both functions go through pc_key. An SDL key with no PC counterpart therefore reaches the
// keyboard module as the table's default key, and the result is whatever make_bytes or break_bytes
// give for that key.
std::vector<std::uint8_t> set1_make(SDL_Scancode key) { return keyboard::make_bytes(pc_key(key)); }
std::vector<std::uint8_t> set1_break(SDL_Scancode key) { return keyboard::break_bytes(pc_key(key)); }

// Only make bytes are asked for, because the Ctrl-held sequence already holds the release (E0 C6
// has bit 7 set). Ctrl itself is not in these bytes: they stand for Pause pressed while Ctrl is
// already down.
std::vector<std::uint8_t> set1_ctrl_break() { return keyboard::make_bytes(Key::Pause, true); }

// Unlike set1_ctrl_break, the Ctrl press and release are part of the result, so it can be queued
// on its own with no Ctrl state around it.
std::vector<std::uint8_t> set1_ctrl_break_stroke() {
    return keyboard::stroke_bytes(keyboard::kCtrlBreak);
}

} // namespace frontends::sdl
