#pragma once
// The terminal's own description (terminfo, read through ncurses' libtinfo): the strings its
// keys send and the strings that switch the keypad into application mode and back.
#include <string>

#include "frontends/terminal/key_decoder.hpp"

namespace frontends::term {

struct TerminalDescription {
    KeyTable keys;
    std::string keypad_on;   // smkx; empty when the terminal has none
    std::string keypad_off;  // rmkx
};

// Reads the description of term_name (TERM when empty). An unknown terminal gives an
// empty description; the decoder's common sequences still apply.
TerminalDescription load_terminal_description(const std::string& term_name = {});

} // namespace frontends::term
