// The terminal's keys as strokes of the US keyboard in frontends/keyboard.
#include "frontends/terminal/keys.hpp"

#include <array>
#include <optional>

#include "frontends/keyboard/keyboard.hpp"

namespace frontends::term {
namespace {

using keyboard::Stroke;
using PcKey = keyboard::Key;

// Maps every Key except Code to one US-keyboard stroke; Code yields nullopt here because
// set1_bytes types it as a sequence.
std::optional<Stroke> stroke_of(const KeyEvent& k) {
    switch (k.key) {
    case Key::Char:
        // Only printable ASCII has a stroke; with a signed char a byte from 80h up is negative and
        // fails the first test, with an unsigned one it fails the second.
        if (k.ch < 0x20 || k.ch > 0x7E) return std::nullopt;
        return keyboard::char_stroke(k.ch);
    case Key::Enter: return Stroke{PcKey::Enter};
    case Key::Tab: return Stroke{PcKey::Tab};
    case Key::BackTab: return Stroke{PcKey::Tab, true};
    case Key::Backspace: return Stroke{PcKey::Backspace};
    case Key::Esc: return Stroke{PcKey::Escape};
    case Key::Up: return Stroke{PcKey::ArrowUp};
    case Key::Down: return Stroke{PcKey::ArrowDown};
    case Key::Left: return Stroke{PcKey::ArrowLeft};
    case Key::Right: return Stroke{PcKey::ArrowRight};
    case Key::Home: return Stroke{PcKey::Home};
    case Key::End: return Stroke{PcKey::End};
    case Key::Insert: return Stroke{PcKey::Insert};
    case Key::Delete: return Stroke{PcKey::Delete};
    case Key::PageUp: return Stroke{PcKey::PageUp};
    case Key::PageDown: return Stroke{PcKey::PageDown};
    case Key::F1: return Stroke{PcKey::F1};
    case Key::F2: return Stroke{PcKey::F2};
    case Key::F3: return Stroke{PcKey::F3};
    case Key::F4: return Stroke{PcKey::F4};
    case Key::F5: return Stroke{PcKey::F5};
    case Key::F6: return Stroke{PcKey::F6};
    case Key::F7: return Stroke{PcKey::F7};
    case Key::F8: return Stroke{PcKey::F8};
    case Key::F9: return Stroke{PcKey::F9};
    case Key::F10: return Stroke{PcKey::F10};
    case Key::F11: return Stroke{PcKey::F11};
    case Key::F12: return Stroke{PcKey::F12};
    case Key::KpMinus: return Stroke{PcKey::NumpadSubtract};
    case Key::KpPlus: return Stroke{PcKey::NumpadAdd};
    case Key::KpEnter: return Stroke{PcKey::NumpadEnter};
    case Key::CtrlBreak: return keyboard::kCtrlBreak;
    case Key::Code: break;  // no one key: see set1_bytes
    }
    return std::nullopt;
}

} // namespace

std::vector<std::uint8_t> set1_bytes(const KeyEvent& k) {
    // Code is checked first, since stroke_of has no stroke for it; the cast to unsigned makes
    // codes 80h-FFh arrive as 128-255.
    if (k.key == Key::Code) return keyboard::alt_keypad_bytes(static_cast<std::uint8_t>(k.ch));
    const auto stroke = stroke_of(k);
    // No stroke, as for an unprintable Char, yields no bytes, so nothing is sent.
    return stroke ? keyboard::stroke_bytes(*stroke) : std::vector<std::uint8_t>{};
}

std::string key_name(const KeyEvent& k) {
    // One name per enumerator in the enum's order, since the Key's value is the index: a Key added
    // to the enum needs its name at the same place here; a value past the end reads as "?".
    static constexpr std::array<const char*, 33> kNames{
        "Char", "Enter", "Tab", "BackTab", "Backspace", "Esc", "Up", "Down", "Left", "Right",
        "Home", "End", "Insert", "Delete", "PageUp", "PageDown", "F1", "F2", "F3", "F4", "F5",
        "F6", "F7", "F8", "F9", "F10", "F11", "F12", "KpMinus", "KpPlus", "KpEnter", "CtrlBreak", "Code"};
    const auto i = static_cast<std::size_t>(k.key);
    std::string name = i < kNames.size() ? kNames[i] : "?";
    if (k.key == Key::Char) name += std::string(" '") + k.ch + "'";
    // Code shows its byte as a number: ch 82h gives "Code 130".
    if (k.key == Key::Code) name += " " + std::to_string(static_cast<unsigned char>(k.ch));
    return name;
}

} // namespace frontends::term
