// The key script and the terminal send what the keyboard table says, key for key.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "frontends/keyboard/keyboard.hpp"
#include "frontends/run/keyscript.hpp"
#include "frontends/terminal/keys.hpp"

namespace frontends {
namespace {

using keyboard::Bytes;
using keyboard::Stroke;
using PcKey = keyboard::Key;
using TermKey = term::Key;

// The bytes of a script that types exactly one key.
Bytes script_bytes(const std::string& script) {
    // A script that yields anything other than exactly one step gives empty bytes, which cannot
    // equal the non-empty bytes a real stroke makes, so the comparison fails.
    const auto steps = parse_key_script(script);
    if (steps.size() != 1) return {};
    return steps[0].stroke.bytes;
}

// Each printable ASCII character from space to tilde must give the same bytes through the keyboard
// table, a one-key script and the terminal's Char key.
TEST(KeyboardAgreement, EveryPrintableCharacterTypesTheSameEverywhere) {
    for (char c = 0x20; c < 0x7F; ++c) {
        SCOPED_TRACE(std::string(1, c));
        const auto stroke = keyboard::char_stroke(c);
        ASSERT_TRUE(stroke);
        const Bytes expected = keyboard::stroke_bytes(*stroke);
        // In a script a brace is typed by doubling it, so "{{" is the one-key script for '{'.
        const std::string script = c == '{' ? "{{" : c == '}' ? "}}" : std::string(1, c);
        EXPECT_EQ(script_bytes(script), expected);
        // On the terminal side a printable character arrives as a Char key that carries the
        // character itself.
        EXPECT_EQ(term::set1_bytes({TermKey::Char, c}), expected);
    }
}

TEST(KeyboardAgreement, NamedKeysAndTerminalKeysAreTheSameStrokes) {
    struct Case {
        std::optional<TermKey> term;  // none: the terminal has no such key
        const char* script_name;      // null: key scripts have no name for it
        Stroke stroke;
    };
    // Each row ties one stroke to its terminal key and its script name. A missing side is marked
    // with nullopt or nullptr and is then skipped.
    const Case cases[] = {
        {TermKey::Enter, "Enter", {PcKey::Enter}},
        {TermKey::Tab, "Tab", {PcKey::Tab}},
        {TermKey::BackTab, "S-Tab", {PcKey::Tab, true}},
        {TermKey::Esc, "Esc", {PcKey::Escape}},
        {TermKey::Backspace, "Backspace", {PcKey::Backspace}},
        {TermKey::Up, "Up", {PcKey::ArrowUp}},
        {TermKey::Down, "Down", {PcKey::ArrowDown}},
        {TermKey::Left, "Left", {PcKey::ArrowLeft}},
        {TermKey::Right, "Right", {PcKey::ArrowRight}},
        {TermKey::Home, "Home", {PcKey::Home}},
        {TermKey::End, "End", {PcKey::End}},
        {TermKey::Insert, "Ins", {PcKey::Insert}},
        {TermKey::Delete, "Del", {PcKey::Delete}},
        {TermKey::PageUp, "PgUp", {PcKey::PageUp}},
        {TermKey::PageDown, "PgDn", {PcKey::PageDown}},
        {TermKey::F1, "F1", {PcKey::F1}},
        {TermKey::F2, "F2", {PcKey::F2}},
        {TermKey::F3, "F3", {PcKey::F3}},
        {TermKey::F4, "F4", {PcKey::F4}},
        {TermKey::F5, "F5", {PcKey::F5}},
        {TermKey::F6, "F6", {PcKey::F6}},
        {TermKey::F7, "F7", {PcKey::F7}},
        {TermKey::F8, "F8", {PcKey::F8}},
        {TermKey::F9, "F9", {PcKey::F9}},
        {TermKey::F10, "F10", {PcKey::F10}},
        {TermKey::F11, "F11", {PcKey::F11}},
        {TermKey::F12, "F12", {PcKey::F12}},
        {TermKey::KpMinus, "KP-", {PcKey::NumpadSubtract}},
        {TermKey::KpPlus, "KP+", {PcKey::NumpadAdd}},
        {TermKey::KpEnter, nullptr, {PcKey::NumpadEnter}},
        {TermKey::CtrlBreak, "Ctrl-Break", {PcKey::Pause, false, true}},
        {std::nullopt, "Ctrl-C", {PcKey::KeyC, false, true}},  // the terminal's Ctrl-C is Ctrl-Break
    };
    // The terminal keys that were met are later checked against every TermKey value from Enter
    // through CtrlBreak. A new terminal key inside that range therefore needs a row here, and one
    // outside it goes unchecked.
    std::set<TermKey> terms;
    std::set<std::string> names;
    for (const Case& c : cases) {
        const Bytes expected = keyboard::stroke_bytes(c.stroke);
        SCOPED_TRACE(keyboard::name(c.stroke.key));
        if (c.term) {
            terms.insert(*c.term);
            EXPECT_EQ(term::set1_bytes({*c.term}), expected) << term::key_name({*c.term});
        }
        if (c.script_name) {
            names.insert(c.script_name);
            // The name is wrapped in braces so the script reads it as one named key.
            EXPECT_EQ(script_bytes(std::string("{") + c.script_name + "}"), expected) << c.script_name;
        }
    }
    // Every key of both has a case above.
    for (auto k = static_cast<int>(TermKey::Enter); k <= static_cast<int>(TermKey::CtrlBreak); ++k)
        EXPECT_TRUE(terms.count(static_cast<TermKey>(k))) << term::key_name({static_cast<TermKey>(k)});
    // Every name the keyboard lists must appear as a script_name above. The comparison is exact,
    // so a row must spell it in the same case.
    for (const keyboard::NamedKey& k : keyboard::named_keys())
        EXPECT_TRUE(names.count(std::string(k.name))) << k.name;
}

} // namespace
} // namespace frontends
