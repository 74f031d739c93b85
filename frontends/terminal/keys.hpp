#pragma once
// Keys as the terminal front end knows them, and the scan code set 1 bytes a PC keyboard
// sends for each (press, then release).
#include <cstdint>
#include <string>
#include <vector>

namespace frontends::term {

enum class Key : std::uint8_t {
    Char,  // a printable ASCII character, in KeyEvent::ch
    Enter, Tab, BackTab, Backspace, Esc,
    Up, Down, Left, Right, Home, End, Insert, Delete, PageUp, PageDown,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    KpMinus, KpPlus, KpEnter,
    CtrlBreak,
    Code,  // a character of code page 437 above 7Fh, in KeyEvent::ch, typed by its code
};

struct KeyEvent {
    Key key = Key::Char;
    char ch = 0;  // Key::Char: 0x20..0x7E; Key::Code: 0x80..0xFF
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Press and release bytes of a key on the US keyboard (frontends/keyboard): Shift around
// characters that need it, E0h before the grey keys, Ctrl-Break as Ctrl held around Pause.
// Empty for a Char outside 20h..7Eh. A Code is typed as with Alt and the keypad.
std::vector<std::uint8_t> set1_bytes(const KeyEvent& k);

// "Enter", "Char 'a'": for test messages.
std::string key_name(const KeyEvent& k);

} // namespace frontends::term
