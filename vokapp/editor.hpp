#pragma once
// Field editors of the form: free text, letters, digits and check marks (Input), and the
// masked ZIP code and telephone number entries (Inputzip, InputPhone). Each call draws
// its field from the stored answer, then, unless Show is set, edits at the end of the
// answer until a navigation key; Next tells the page which way the user left
// (1 forwards, 2 backwards).
#include <cstdint>

#include "rtl/shortstring.hpp"

namespace vokapp {

// Character classes of Input.
enum Intype : std::uint8_t {
    kLetters = 1,          // A-Z, a-z and the blank
    kLettersDigits = 2,    // letters, blank and 0-9
    kDigits = 3,           // 0-9
    kPrintable = 4,        // every code from 32 to 255
    kCheckMark = 5,        // "X" or "x", stored as "X"
};

void Input(std::uint8_t X, std::uint8_t Y, std::uint8_t Fore, std::uint8_t Back, std::uint8_t Chars,
           std::uint8_t Intype, rtl::ShortString& Str, std::uint8_t& Next, char WrChar, std::uint8_t WrCol,
           std::uint8_t WrBack, bool Show);

// ZIP code: nine digits or blanks, shown as 5 + "-" + 4 (the dash belongs to the screen).
void Inputzip(std::uint8_t X, std::uint8_t Y, std::uint8_t Fore, std::uint8_t Back, rtl::ShortString& Str,
              std::uint8_t& Next, char WrChar, std::uint8_t WrCol, std::uint8_t WrBack, bool Show);

// Telephone number: ten digits or blanks, shown as (3) 3-4 in the screen's mask.
void InputPhone(std::uint8_t X, std::uint8_t Y, std::uint8_t Fore, std::uint8_t Back, rtl::ShortString& Str,
                std::uint8_t& Next, char WrChar, std::uint8_t WrCol, std::uint8_t WrBack, bool Show);

namespace detail {

// The colour rule: a background of 8-15 becomes background - 8 with bit 7 of the text
// colour set, which the console turns into attribute bit 7 (bright background).
inline void bright_background(std::uint8_t& fore, std::uint8_t& back) {
    if (back >= 8) {
        back = static_cast<std::uint8_t>(back - 8);
        fore = static_cast<std::uint8_t>(fore + 128);
    }
}

enum class KeyAction { Forwards, Backwards, Stay, Backspace, Character };
struct Key {
    KeyAction action;
    char ch;
};
// Waits for a key (or takes Enter in show mode) and sorts it by the navigation table.
Key next_key(bool show);

// Where a field's characters stand and where its cursor waits, as column offsets from X.
struct FieldShape {
    std::uint8_t x, y, chars;
    int (*column)(int index);  // the column of character `index` (0-based)
    int (*rest)(int count);    // where the cursor waits after `count` characters
};
struct FieldColours {
    std::uint8_t fore, back;        // the answer, after the colour rule
    std::uint8_t wr_col, wr_back;   // the filler, after the colour rule
    char filler;
};
// The edit loop the three editors share: the cursor waits at the end of the answer; a
// character the field accepts (accept gives what is stored, or -1) is appended and echoed,
// Backspace takes the last one back, redraws a filler and leaves the cursor on it, and a
// navigation key ends the loop and sets next.
void edit_field(const FieldShape& shape, const FieldColours& colours, rtl::ShortString& str, std::uint8_t& next,
                bool show, int (*accept)(std::uint8_t intype, char ch), std::uint8_t intype);

} // namespace detail

} // namespace vokapp
