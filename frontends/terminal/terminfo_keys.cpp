#include "frontends/terminal/terminfo_keys.hpp"

#include <cstdlib>
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <array>
#include <string_view>
#include <utility>

namespace frontends::term {
namespace {

struct Capability {
    const char* name;
    Key key;
};

// kpADD and kpSUB are ncurses' extended names for keypad plus and minus.
constexpr std::array<Capability, 27> kKeyCaps{{
    {"kcuu1", Key::Up}, {"kcud1", Key::Down}, {"kcub1", Key::Left}, {"kcuf1", Key::Right},
    {"khome", Key::Home}, {"kend", Key::End}, {"kich1", Key::Insert}, {"kdch1", Key::Delete},
    {"kpp", Key::PageUp}, {"knp", Key::PageDown}, {"kcbt", Key::BackTab}, {"kent", Key::KpEnter},
    {"kbs", Key::Backspace}, {"kf1", Key::F1}, {"kf2", Key::F2}, {"kf3", Key::F3},
    {"kf4", Key::F4}, {"kf5", Key::F5}, {"kf6", Key::F6}, {"kf7", Key::F7}, {"kf8", Key::F8},
    {"kf9", Key::F9}, {"kf10", Key::F10}, {"kf11", Key::F11}, {"kf12", Key::F12},
    {"kpADD", Key::KpPlus}, {"kpSUB", Key::KpMinus},
}};

std::string cap_string(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

} // namespace

TerminalDescription load_terminal_description(const std::string& term_name) {
    TerminalDescription d;
    const char* name = term_name.empty() ? std::getenv("TERM") : term_name.c_str();
    if (name == nullptr || *name == '\0') return d;
    int err = 0;
    // The description is only read here; the output fd is never written by libtinfo.
    TERMINAL* previous = cur_term;
    if (setupterm(const_cast<char*>(name), STDOUT_FILENO, &err) != OK) {
        set_curterm(previous);
        return d;
    }
    for (const auto& cap : kKeyCaps) {
        std::string s = cap_string(cap.name);
        if (!s.empty()) d.keys.emplace_back(std::move(s), cap.key);
    }
    d.keypad_on = cap_string("smkx");
    d.keypad_off = cap_string("rmkx");
    if (std::string_view(name).starts_with("linux")) {
        // The Linux console has application keypad mode (ESC =) without saying so in its
        // description; there keypad minus and plus send ESC O S and ESC O l.
        d.keys.emplace_back("\x1bOS", Key::KpMinus);
        d.keys.emplace_back("\x1bOl", Key::KpPlus);
        if (d.keypad_on.empty()) {
            d.keypad_on = "\x1b=";
            d.keypad_off = "\x1b>";
        }
    }
    TERMINAL* loaded = set_curterm(previous);
    del_curterm(loaded);
    return d;
}

} // namespace frontends::term
