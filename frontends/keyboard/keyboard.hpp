#pragma once
// The US 101/102-key PC keyboard in scan code set 1: the codes the keyboard controller hands
// to IRQ 1 on a PC/AT. Every front end turns its own key events into these bytes through this
// module: the key script, the terminal and the window (SDL scan codes).
//
//   make code   sent when a key goes down, and again for each auto-repeat
//   break code  sent when it comes up: the make code with the break bit (80h) set
//   grey keys   the keys the 101-key keyboard added twice over (cursor block, keypad Enter
//               and /, right Ctrl and Alt, ...): E0h before both make and break
//
// Keys are named by their position, not by what they type. The enumerators are spelt as the
// DOM's KeyboardEvent.code values of the same keys, so that a browser map can name them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace frontends::keyboard {

inline constexpr std::uint8_t kBreakBit = 0x80;
inline constexpr std::uint8_t kGreyPrefix = 0xE0;

enum class Key : std::uint8_t {
    Unidentified,  // no key (X11 takes the name None for a macro)
    // The keys of the 83-key keyboard, in the order of their make codes (01h..53h).
    Escape,
    Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
    Minus, Equal, Backspace, Tab,
    KeyQ, KeyW, KeyE, KeyR, KeyT, KeyY, KeyU, KeyI, KeyO, KeyP, BracketLeft, BracketRight,
    Enter, ControlLeft,
    KeyA, KeyS, KeyD, KeyF, KeyG, KeyH, KeyJ, KeyK, KeyL, Semicolon, Quote, Backquote,
    ShiftLeft, Backslash,
    KeyZ, KeyX, KeyC, KeyV, KeyB, KeyN, KeyM, Comma, Period, Slash, ShiftRight,
    NumpadMultiply, AltLeft, Space, CapsLock,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
    NumLock, ScrollLock,
    Numpad7, Numpad8, Numpad9, NumpadSubtract, Numpad4, Numpad5, Numpad6, NumpadAdd,
    Numpad1, Numpad2, Numpad3, Numpad0, NumpadDecimal,
    // Added by the 101/102-key keyboard.
    IntlBackslash, F11, F12,
    // Grey keys.
    NumpadEnter, ControlRight, NumpadDivide, AltRight,
    Home, ArrowUp, PageUp, ArrowLeft, ArrowRight, End, ArrowDown, PageDown, Insert, Delete,
    MetaLeft, MetaRight, ContextMenu,  // the 104-key keyboard's Windows and menu keys
    // Keys with sequences of their own (make_bytes).
    PrintScreen, Pause,
};
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Pause) + 1;

struct Code {
    std::uint8_t make = 0;  // 0: Unidentified, or a key with a sequence of its own
    bool grey = false;      // E0h before make and break
};
Code code(Key k);

// The enumerator's name ("KeyA", "ArrowUp"); "Unidentified" for Key::Unidentified.
std::string_view name(Key k);

using Bytes = std::vector<std::uint8_t>;

// What the keyboard sends when the key goes down. Print Screen sends E0 2A E0 37; Pause sends
// E1 1D 45 E1 9D C5, and with Ctrl held it is Break: E0 46 E0 C6, press and release at once.
Bytes make_bytes(Key k, bool ctrl_held = false);
// What it sends when the key comes up; nothing for Pause (and Break), which sent it already.
Bytes break_bytes(Key k);

// A key pressed and let go, with Ctrl and Shift held around it where asked.
struct Stroke {
    Key key = Key::Unidentified;
    bool shift = false;
    bool ctrl = false;
    friend bool operator==(const Stroke&, const Stroke&) = default;
};
// Ctrl with Pause: the keys that stop a DOS program.
inline constexpr Stroke kCtrlBreak{Key::Pause, false, true};
// [1D] [2A] make break [AA] [9D]: Ctrl-Break is 1D E0 46 E0 C6 9D. Empty for Unidentified.
Bytes stroke_bytes(const Stroke& s);

// The stroke that types a printable ASCII character (20h..7Eh) on a US layout.
std::optional<Stroke> char_stroke(char c);

// A character typed by its code, as the BIOS takes it: Alt held, the code's decimal digits
// on the keypad, Alt let go (the program reads the code with scan code 0). How a PC types
// the characters of code page 437 above 7Fh, which no key of the US keyboard has.
Bytes alt_keypad_bytes(std::uint8_t code);

// The first character of UTF-8 text: its code point and its length in bytes. Length 0:
// the text ends inside the character (more bytes may follow); nullopt: no UTF-8 here (the
// caller skips one byte).
struct Utf8Char {
    char32_t code_point = 0;
    std::size_t length = 0;
};
std::optional<Utf8Char> decode_utf8(std::string_view text);
// The UTF-8 bytes of a code point.
std::string encode_utf8(char32_t code_point);

// The named keys of key scripts: {Enter}, {S-Tab}, {Ctrl-Break}, ...
struct NamedKey {
    std::string_view name;  // as written in the README; looked up case-insensitively
    Stroke stroke;
};
std::span<const NamedKey> named_keys();
std::optional<Stroke> named_stroke(std::string_view name);

} // namespace frontends::keyboard
