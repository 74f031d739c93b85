// Scan code set 1 of the US 101/102-key keyboard. Make codes below 80h; the break code is
// the make code with bit 7 set. Grey keys (cursor block, keypad Enter) carry an E0h prefix
// on both press and release.
#include "frontends/terminal/keys.hpp"

#include <array>

namespace frontends::term {
namespace {

struct CharKey {
    std::uint8_t make = 0;
    bool shift = false;
};

// Main block, by ASCII code 20h..7Eh.
constexpr std::array<CharKey, 95> kChars = [] {
    std::array<CharKey, 95> t{};
    auto put = [&t](char c, std::uint8_t make, bool shift) { t[static_cast<std::size_t>(c - 0x20)] = {make, shift}; };
    const char* row1 = "1234567890-=";
    const char* row1s = "!@#$%^&*()_+";
    for (int i = 0; i < 12; ++i) {
        put(row1[i], static_cast<std::uint8_t>(0x02 + i), false);
        put(row1s[i], static_cast<std::uint8_t>(0x02 + i), true);
    }
    const char* row2 = "qwertyuiop[]";
    const char* row2s = "QWERTYUIOP{}";
    for (int i = 0; i < 12; ++i) {
        put(row2[i], static_cast<std::uint8_t>(0x10 + i), false);
        put(row2s[i], static_cast<std::uint8_t>(0x10 + i), true);
    }
    const char* row3 = "asdfghjkl;'`";
    const char* row3s = "ASDFGHJKL:\"~";
    for (int i = 0; i < 12; ++i) {
        put(row3[i], static_cast<std::uint8_t>(0x1E + i), false);
        put(row3s[i], static_cast<std::uint8_t>(0x1E + i), true);
    }
    put('\\', 0x2B, false);
    put('|', 0x2B, true);
    const char* row4 = "zxcvbnm,./";
    const char* row4s = "ZXCVBNM<>?";
    for (int i = 0; i < 10; ++i) {
        put(row4[i], static_cast<std::uint8_t>(0x2C + i), false);
        put(row4s[i], static_cast<std::uint8_t>(0x2C + i), true);
    }
    put(' ', 0x39, false);
    return t;
}();

constexpr std::uint8_t kShiftMake = 0x2A;
constexpr std::uint8_t kBreakBit = 0x80;
constexpr std::uint8_t kGrey = 0xE0;

std::vector<std::uint8_t> plain(std::uint8_t make) { return {make, static_cast<std::uint8_t>(make | kBreakBit)}; }
std::vector<std::uint8_t> grey(std::uint8_t make) {
    return {kGrey, make, kGrey, static_cast<std::uint8_t>(make | kBreakBit)};
}
std::vector<std::uint8_t> shifted(std::uint8_t make) {
    return {kShiftMake, make, static_cast<std::uint8_t>(make | kBreakBit), kShiftMake | kBreakBit};
}

} // namespace

std::vector<std::uint8_t> set1_bytes(const KeyEvent& k) {
    switch (k.key) {
    case Key::Char: {
        if (k.ch < 0x20 || k.ch > 0x7E) return {};
        const CharKey c = kChars[static_cast<std::size_t>(k.ch - 0x20)];
        return c.shift ? shifted(c.make) : plain(c.make);
    }
    case Key::Enter: return plain(0x1C);
    case Key::Tab: return plain(0x0F);
    case Key::BackTab: return shifted(0x0F);
    case Key::Backspace: return plain(0x0E);
    case Key::Esc: return plain(0x01);
    case Key::Up: return grey(0x48);
    case Key::Down: return grey(0x50);
    case Key::Left: return grey(0x4B);
    case Key::Right: return grey(0x4D);
    case Key::Home: return grey(0x47);
    case Key::End: return grey(0x4F);
    case Key::Insert: return grey(0x52);
    case Key::Delete: return grey(0x53);
    case Key::PageUp: return grey(0x49);
    case Key::PageDown: return grey(0x51);
    case Key::F11: return plain(0x57);
    case Key::F12: return plain(0x58);
    case Key::KpMinus: return plain(0x4A);
    case Key::KpPlus: return plain(0x4E);
    case Key::KpEnter: return grey(0x1C);
    case Key::CtrlBreak: return {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D};
    default:
        if (k.key >= Key::F1 && k.key <= Key::F10)
            return plain(static_cast<std::uint8_t>(0x3B + (static_cast<int>(k.key) - static_cast<int>(Key::F1))));
        return {};
    }
}

std::string key_name(const KeyEvent& k) {
    static constexpr std::array<const char*, 32> kNames{
        "Char", "Enter", "Tab", "BackTab", "Backspace", "Esc", "Up", "Down", "Left", "Right",
        "Home", "End", "Insert", "Delete", "PageUp", "PageDown", "F1", "F2", "F3", "F4", "F5",
        "F6", "F7", "F8", "F9", "F10", "F11", "F12", "KpMinus", "KpPlus", "KpEnter", "CtrlBreak"};
    const auto i = static_cast<std::size_t>(k.key);
    std::string name = i < kNames.size() ? kNames[i] : "?";
    if (k.key == Key::Char) name += std::string(" '") + k.ch + "'";
    return name;
}

} // namespace frontends::term
