// Scan code set 1 of the US 101/102-key keyboard: one table of keys, one of characters, one
// of key-script names, and the sequences built from them.
#include "frontends/keyboard/keyboard.hpp"

#include <array>
#include <string>

namespace frontends::keyboard {
namespace {

// One row per Key. The key field is kept only so that the static_assert can check the order, and a
// make of 0 marks a key without a single code.
struct Row {
    Key key;
    std::string_view name;
    Code code;
};

// A key whose make and break are one byte each.
constexpr Code plain(std::uint8_t make) { return {make, false}; }
// A key that sends E0h before both its make and its break byte.
constexpr Code grey(std::uint8_t make) { return {make, true}; }

// In the order of the enum.
constexpr Row kKeys[] = {
    {Key::Unidentified, "Unidentified", {}},
    {Key::Escape, "Escape", plain(0x01)},
    {Key::Digit1, "Digit1", plain(0x02)}, {Key::Digit2, "Digit2", plain(0x03)},
    {Key::Digit3, "Digit3", plain(0x04)}, {Key::Digit4, "Digit4", plain(0x05)},
    {Key::Digit5, "Digit5", plain(0x06)}, {Key::Digit6, "Digit6", plain(0x07)},
    {Key::Digit7, "Digit7", plain(0x08)}, {Key::Digit8, "Digit8", plain(0x09)},
    {Key::Digit9, "Digit9", plain(0x0A)}, {Key::Digit0, "Digit0", plain(0x0B)},
    {Key::Minus, "Minus", plain(0x0C)}, {Key::Equal, "Equal", plain(0x0D)},
    {Key::Backspace, "Backspace", plain(0x0E)}, {Key::Tab, "Tab", plain(0x0F)},
    {Key::KeyQ, "KeyQ", plain(0x10)}, {Key::KeyW, "KeyW", plain(0x11)},
    {Key::KeyE, "KeyE", plain(0x12)}, {Key::KeyR, "KeyR", plain(0x13)},
    {Key::KeyT, "KeyT", plain(0x14)}, {Key::KeyY, "KeyY", plain(0x15)},
    {Key::KeyU, "KeyU", plain(0x16)}, {Key::KeyI, "KeyI", plain(0x17)},
    {Key::KeyO, "KeyO", plain(0x18)}, {Key::KeyP, "KeyP", plain(0x19)},
    {Key::BracketLeft, "BracketLeft", plain(0x1A)}, {Key::BracketRight, "BracketRight", plain(0x1B)},
    {Key::Enter, "Enter", plain(0x1C)}, {Key::ControlLeft, "ControlLeft", plain(0x1D)},
    {Key::KeyA, "KeyA", plain(0x1E)}, {Key::KeyS, "KeyS", plain(0x1F)},
    {Key::KeyD, "KeyD", plain(0x20)}, {Key::KeyF, "KeyF", plain(0x21)},
    {Key::KeyG, "KeyG", plain(0x22)}, {Key::KeyH, "KeyH", plain(0x23)},
    {Key::KeyJ, "KeyJ", plain(0x24)}, {Key::KeyK, "KeyK", plain(0x25)},
    {Key::KeyL, "KeyL", plain(0x26)}, {Key::Semicolon, "Semicolon", plain(0x27)},
    {Key::Quote, "Quote", plain(0x28)}, {Key::Backquote, "Backquote", plain(0x29)},
    {Key::ShiftLeft, "ShiftLeft", plain(0x2A)}, {Key::Backslash, "Backslash", plain(0x2B)},
    {Key::KeyZ, "KeyZ", plain(0x2C)}, {Key::KeyX, "KeyX", plain(0x2D)},
    {Key::KeyC, "KeyC", plain(0x2E)}, {Key::KeyV, "KeyV", plain(0x2F)},
    {Key::KeyB, "KeyB", plain(0x30)}, {Key::KeyN, "KeyN", plain(0x31)},
    {Key::KeyM, "KeyM", plain(0x32)}, {Key::Comma, "Comma", plain(0x33)},
    {Key::Period, "Period", plain(0x34)}, {Key::Slash, "Slash", plain(0x35)},
    {Key::ShiftRight, "ShiftRight", plain(0x36)}, {Key::NumpadMultiply, "NumpadMultiply", plain(0x37)},
    {Key::AltLeft, "AltLeft", plain(0x38)}, {Key::Space, "Space", plain(0x39)},
    {Key::CapsLock, "CapsLock", plain(0x3A)},
    {Key::F1, "F1", plain(0x3B)}, {Key::F2, "F2", plain(0x3C)}, {Key::F3, "F3", plain(0x3D)},
    {Key::F4, "F4", plain(0x3E)}, {Key::F5, "F5", plain(0x3F)}, {Key::F6, "F6", plain(0x40)},
    {Key::F7, "F7", plain(0x41)}, {Key::F8, "F8", plain(0x42)}, {Key::F9, "F9", plain(0x43)},
    {Key::F10, "F10", plain(0x44)},
    {Key::NumLock, "NumLock", plain(0x45)}, {Key::ScrollLock, "ScrollLock", plain(0x46)},
    // The keypad has codes of its own, whatever NumLock says.
    {Key::Numpad7, "Numpad7", plain(0x47)}, {Key::Numpad8, "Numpad8", plain(0x48)},
    {Key::Numpad9, "Numpad9", plain(0x49)}, {Key::NumpadSubtract, "NumpadSubtract", plain(0x4A)},
    {Key::Numpad4, "Numpad4", plain(0x4B)}, {Key::Numpad5, "Numpad5", plain(0x4C)},
    {Key::Numpad6, "Numpad6", plain(0x4D)}, {Key::NumpadAdd, "NumpadAdd", plain(0x4E)},
    {Key::Numpad1, "Numpad1", plain(0x4F)}, {Key::Numpad2, "Numpad2", plain(0x50)},
    {Key::Numpad3, "Numpad3", plain(0x51)}, {Key::Numpad0, "Numpad0", plain(0x52)},
    {Key::NumpadDecimal, "NumpadDecimal", plain(0x53)},
    {Key::IntlBackslash, "IntlBackslash", plain(0x56)},
    {Key::F11, "F11", plain(0x57)}, {Key::F12, "F12", plain(0x58)},
    // Grey keys: most send the code of their twin on the keypad or main block after E0h; the
    // Windows and menu keys of the 104-key keyboard have codes of their own.
    {Key::NumpadEnter, "NumpadEnter", grey(0x1C)}, {Key::ControlRight, "ControlRight", grey(0x1D)},
    {Key::NumpadDivide, "NumpadDivide", grey(0x35)}, {Key::AltRight, "AltRight", grey(0x38)},
    {Key::Home, "Home", grey(0x47)}, {Key::ArrowUp, "ArrowUp", grey(0x48)},
    {Key::PageUp, "PageUp", grey(0x49)}, {Key::ArrowLeft, "ArrowLeft", grey(0x4B)},
    {Key::ArrowRight, "ArrowRight", grey(0x4D)}, {Key::End, "End", grey(0x4F)},
    {Key::ArrowDown, "ArrowDown", grey(0x50)}, {Key::PageDown, "PageDown", grey(0x51)},
    {Key::Insert, "Insert", grey(0x52)}, {Key::Delete, "Delete", grey(0x53)},
    {Key::MetaLeft, "MetaLeft", grey(0x5B)}, {Key::MetaRight, "MetaRight", grey(0x5C)},
    {Key::ContextMenu, "ContextMenu", grey(0x5D)},
    {Key::PrintScreen, "PrintScreen", {}}, {Key::Pause, "Pause", {}},
};
static_assert(std::size(kKeys) == kKeyCount);
// row() indexes kKeys by the enum value, so each row must sit at the index of its own key. This
// check fails the build if a row is moved, added or dropped.
static_assert([] {
    for (std::size_t i = 0; i < kKeyCount; ++i)
        if (static_cast<std::size_t>(kKeys[i].key) != i) return false;
    return true;
}());

// Print Screen: E0 2A (a Shift of its own) then E0 37; released in reverse.
constexpr std::uint8_t kPrintScreenMake[] = {kGreyPrefix, 0x2A, kGreyPrefix, 0x37};
// Released in reverse order of the make: first 37h with the break bit (B7h), then 2Ah with it
// (AAh), each after E0h.
constexpr std::uint8_t kPrintScreenBreak[] = {kGreyPrefix, 0xB7, kGreyPrefix, 0xAA};
// Pause: E1, then Ctrl and NumLock pressed and released, all on the way down.
constexpr std::uint8_t kPauseMake[] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
// Break (Pause with Ctrl held): the grey twin of Scroll Lock, released at once.
constexpr Code kBreakCode = grey(0x46);

// A value past the table falls back to row 0 (Unidentified), whose zero code makes make_bytes and
// break_bytes return nothing.
const Row& row(Key k) {
    const auto i = static_cast<std::size_t>(k);
    return kKeys[i < kKeyCount ? i : 0];
}

// bit is 0 for a make and kBreakBit for a break. Example: ArrowUp (grey 48h) released gives E0 C8.
Bytes code_bytes(Code c, std::uint8_t bit) {
    const auto b = static_cast<std::uint8_t>(c.make | bit);
    if (c.grey) return {kGreyPrefix, b};
    return {b};
}

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Characters of the main block, unshifted and with Shift.
struct Legend {
    Key key;
    char plain;
    char shifted;
};
// A shifted value of '\0' means the key has no shifted character (Space), so kChars entry 0 is
// never written.
constexpr Legend kLegends[] = {
    {Key::Backquote, '`', '~'}, {Key::Digit1, '1', '!'}, {Key::Digit2, '2', '@'},
    {Key::Digit3, '3', '#'}, {Key::Digit4, '4', '$'}, {Key::Digit5, '5', '%'},
    {Key::Digit6, '6', '^'}, {Key::Digit7, '7', '&'}, {Key::Digit8, '8', '*'},
    {Key::Digit9, '9', '('}, {Key::Digit0, '0', ')'}, {Key::Minus, '-', '_'},
    {Key::Equal, '=', '+'},
    {Key::KeyQ, 'q', 'Q'}, {Key::KeyW, 'w', 'W'}, {Key::KeyE, 'e', 'E'}, {Key::KeyR, 'r', 'R'},
    {Key::KeyT, 't', 'T'}, {Key::KeyY, 'y', 'Y'}, {Key::KeyU, 'u', 'U'}, {Key::KeyI, 'i', 'I'},
    {Key::KeyO, 'o', 'O'}, {Key::KeyP, 'p', 'P'}, {Key::BracketLeft, '[', '{'},
    {Key::BracketRight, ']', '}'}, {Key::Backslash, '\\', '|'},
    {Key::KeyA, 'a', 'A'}, {Key::KeyS, 's', 'S'}, {Key::KeyD, 'd', 'D'}, {Key::KeyF, 'f', 'F'},
    {Key::KeyG, 'g', 'G'}, {Key::KeyH, 'h', 'H'}, {Key::KeyJ, 'j', 'J'}, {Key::KeyK, 'k', 'K'},
    {Key::KeyL, 'l', 'L'}, {Key::Semicolon, ';', ':'}, {Key::Quote, '\'', '"'},
    {Key::KeyZ, 'z', 'Z'}, {Key::KeyX, 'x', 'X'}, {Key::KeyC, 'c', 'C'}, {Key::KeyV, 'v', 'V'},
    {Key::KeyB, 'b', 'B'}, {Key::KeyN, 'n', 'N'}, {Key::KeyM, 'm', 'M'},
    {Key::Comma, ',', '<'}, {Key::Period, '.', '>'}, {Key::Slash, '/', '?'},
    {Key::Space, ' ', '\0'},
};

// Built at compile time and indexed by ASCII code. A character the legends do not list keeps the
// default Stroke, whose key is Unidentified, and char_stroke turns that into nullopt. Shifted
// characters get shift set, and ctrl stays false.
constexpr auto kChars = [] {
    std::array<Stroke, 128> t{};
    for (const Legend& l : kLegends) {
        t[static_cast<unsigned char>(l.plain)] = {l.key, false};
        if (l.shifted != '\0') t[static_cast<unsigned char>(l.shifted)] = {l.key, true};
    }
    return t;
}();

// Looked up in order by named_stroke. S-Tab is Tab with Shift, and Ctrl-C is KeyC with Ctrl.
constexpr NamedKey kNamed[] = {
    {"Enter", {Key::Enter}},         {"Tab", {Key::Tab}},
    {"S-Tab", {Key::Tab, true}},     {"Esc", {Key::Escape}},
    {"Backspace", {Key::Backspace}}, {"Up", {Key::ArrowUp}},
    {"Down", {Key::ArrowDown}},      {"Left", {Key::ArrowLeft}},
    {"Right", {Key::ArrowRight}},    {"Home", {Key::Home}},
    {"End", {Key::End}},             {"Ins", {Key::Insert}},
    {"Del", {Key::Delete}},          {"PgUp", {Key::PageUp}},
    {"PgDn", {Key::PageDown}},       {"F1", {Key::F1}},
    {"F2", {Key::F2}},               {"F3", {Key::F3}},
    {"F4", {Key::F4}},               {"F5", {Key::F5}},
    {"F6", {Key::F6}},               {"F7", {Key::F7}},
    {"F8", {Key::F8}},               {"F9", {Key::F9}},
    {"F10", {Key::F10}},             {"F11", {Key::F11}},
    {"F12", {Key::F12}},             {"KP-", {Key::NumpadSubtract}},
    {"KP+", {Key::NumpadAdd}},       {"Ctrl-Break", kCtrlBreak},
    {"Ctrl-C", {Key::KeyC, false, true}},
};

// Lowercases ASCII letters only, independent of the locale.
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares case-insensitively, so "pgup" and "PGUP" both match "PgUp".
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

} // namespace

Code code(Key k) { return row(k).code; }

std::string_view name(Key k) { return row(k).name; }

// Print Screen and Pause have fixed sequences. Every other key sends its code, or nothing when its
// make is 0.
Bytes make_bytes(Key k, bool ctrl_held) {
    switch (k) {
    case Key::PrintScreen: return Bytes(std::begin(kPrintScreenMake), std::end(kPrintScreenMake));
    case Key::Pause: {
        if (!ctrl_held) return Bytes(std::begin(kPauseMake), std::end(kPauseMake));
        Bytes b = code_bytes(kBreakCode, 0);
        // Break's release is sent with its press, which is why break_bytes(Pause) has nothing to
        // send: Pause's row has make 0.
        append(b, code_bytes(kBreakCode, kBreakBit));
        return b;
    }
    default: {
        const Code c = code(k);
        if (c.make == 0) return {};
        return code_bytes(c, 0);
    }
    }
}

// Pause, Unidentified and any key with make 0 release with an empty sequence.
Bytes break_bytes(Key k) {
    if (k == Key::PrintScreen) return Bytes(std::begin(kPrintScreenBreak), std::end(kPrintScreenBreak));
    const Code c = code(k);
    if (c.make == 0) return {};
    return code_bytes(c, kBreakBit);
}

// The order is Ctrl down, Shift down, key down, key up, Shift up, Ctrl up. Example: Tab with Shift
// is 2A 0F 8F AA.
Bytes stroke_bytes(const Stroke& s) {
    const Bytes key_down = make_bytes(s.key, s.ctrl);
    // A key with nothing to send gives an empty result, so no lone modifier presses are queued.
    if (key_down.empty()) return {};
    // Both modifiers are always sent as the left-hand keys.
    const Code ctrl = code(Key::ControlLeft);
    const Code shift = code(Key::ShiftLeft);
    Bytes b;
    if (s.ctrl) append(b, code_bytes(ctrl, 0));
    if (s.shift) append(b, code_bytes(shift, 0));
    append(b, key_down);
    append(b, break_bytes(s.key));
    if (s.shift) append(b, code_bytes(shift, kBreakBit));
    if (s.ctrl) append(b, code_bytes(ctrl, kBreakBit));
    return b;
}

// A char above 7Fh becomes 80h or more after the unsigned cast and fails the size check; control
// characters are not in the table and give nullopt too.
std::optional<Stroke> char_stroke(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= kChars.size() || kChars[u].key == Key::Unidentified) return std::nullopt;
    return kChars[u];
}

std::span<const NamedKey> named_keys() { return kNamed; }

// Linear search that returns the first name matching case-insensitively.
std::optional<Stroke> named_stroke(std::string_view name) {
    for (const NamedKey& k : kNamed)
        if (same_name(k.name, name)) return k.stroke;
    return std::nullopt;
}

} // namespace frontends::keyboard

namespace frontends::keyboard {

// The code's decimal digits have no leading zeros; 0 types a single Numpad0. Example: 130 gives
// 38, 4F CF, 51 D1, 52 D2, B8, that is Alt down, keypad 1, 3, 0, each pressed and released, then
// Alt up.
Bytes alt_keypad_bytes(std::uint8_t code) {
    static constexpr Key kDigits[10] = {Key::Numpad0, Key::Numpad1, Key::Numpad2, Key::Numpad3, Key::Numpad4,
                                        Key::Numpad5, Key::Numpad6, Key::Numpad7, Key::Numpad8, Key::Numpad9};
    Bytes out = make_bytes(Key::AltLeft);
    const std::string digits = std::to_string(code);
    for (const char d : digits) {
        // to_string yields only '0'..'9', so d - '0' always indexes 0..9.
        const Key k = kDigits[d - '0'];
        for (const auto b : make_bytes(k)) out.push_back(b);
        for (const auto b : break_bytes(k)) out.push_back(b);
    }
    for (const auto b : break_bytes(Key::AltLeft)) out.push_back(b);
    return out;
}

// Empty text reports length 0 (wait for more) rather than nullopt.
std::optional<Utf8Char> decode_utf8(std::string_view text) {
    if (text.empty()) return Utf8Char{0, 0};
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80) return Utf8Char{b0, 1};
    std::size_t length = 0;
    char32_t c = 0;
    // C0h and C1h are left out because they could only start overlong two-byte forms. F5h and
    // above, and continuation bytes 80h..BFh as a first byte, give nullopt.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        c = b0 & 0x07;
    } else {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // The text ended before the character did. Bytes already seen were checked, so a bad one
        // earlier would have given nullopt first.
        if (i >= text.size()) return Utf8Char{0, 0};
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        // Example: E2 82 AC. The lead gives 2, then 2 << 6 | 02h = 82h, then 82h << 6 | 2Ch =
        // 20ACh, with length 3.
        c = c << 6 | (b & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode's end are no UTF-8.
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kLeast is indexed by length: E0 80 80 decodes to 0, below 800h, and is refused as overlong.
    if (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::nullopt;
    return Utf8Char{c, length};
}

// The branch is chosen by the size of the code point. Example: E9h is below 800h, so it gives C0h
// | 3 = C3h, then 80h | 29h = A9h.
std::string encode_utf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

} // namespace frontends::keyboard
