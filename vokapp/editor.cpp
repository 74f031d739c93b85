/*
 * Edits one answer in a fixed-width field on the text screen. Input draws the current answer and
 * its filler, then edit_field reads keys through next_key until one leaves the field, reporting 1
 * for forwards or 2 for backwards in Next. Typed characters pass through accept_class, which
 * checks them against the field's input type and stores check marks as X.
 */
#include "vokapp/editor.hpp"

#include "apputils/apputils.hpp"
#include "console/crt.hpp"
#include "vokapp/globals.hpp"

namespace vokapp {

using namespace console;

namespace detail {

// With show set, no key is read: the field is left at once as if Enter were pressed, so a form can
// be drawn without stopping. Otherwise it waits in a loop on KeyPressed.
Key next_key(bool show) {
    if (show) return {KeyAction::Forwards, 13};
    while (!KeyPressed()) {
    }
    const char ch = ReadKey();
    switch (static_cast<std::uint8_t>(ch)) {
    case 0: {
        // The scan code is consumed here, so it never counts as a typed character.
        const auto scan = static_cast<std::uint8_t>(ReadKey());
        // Extended keys: a few scan codes move back, a few move forward, and any other is ignored.
        if (scan == 15 || scan == 75 || scan == 72) return {KeyAction::Backwards, 0};
        if (scan == 77 || scan == 80) return {KeyAction::Forwards, 0};
        return {KeyAction::Stay, 0};
    }
    case 13:
    case 9: return {KeyAction::Forwards, ch};
    case 8: return {KeyAction::Backspace, ch};
    default: return {KeyAction::Character, ch};
    }
}

void edit_field(const FieldShape& shape, const FieldColours& colours, rtl::ShortString& str, std::uint8_t& next,
                bool show, int (*accept)(std::uint8_t intype, char ch), std::uint8_t intype) {
    auto answer_colours = [&] { TextColor(colours.fore); TextBackground(colours.back); };
    auto at = [&](int offset) { GotoXY(static_cast<std::uint8_t>(shape.x + offset), shape.y); };
    // The cursor starts at the answer's end, clamped to the field width.
    int count = static_cast<int>(str.length() < shape.chars ? str.length() : shape.chars);
    at(shape.rest(count));
    answer_colours();
    apputils::curson(Curs);

    for (;;) {
        const Key key = next_key(show);
        switch (key.action) {
        case KeyAction::Forwards: next = 1; return;
        case KeyAction::Backwards: next = 2; return;
        case KeyAction::Stay: break;
        case KeyAction::Backspace:
            // Backspace on an empty answer does nothing. Otherwise the freed cell is redrawn with
            // the filler in the filler colours, and the cursor is put back on it.
            if (!str.empty()) {
                str.pop_back();
                count = static_cast<int>(str.length());
                at(shape.column(count));
                TextColor(colours.wr_col);
                TextBackground(colours.wr_back);
                Write(colours.filler);
                answer_colours();
                at(shape.column(count));
            }
            break;
        case KeyAction::Character: {
            const int stored = accept(intype, key.ch);
            // A refused character or a full field leaves both the answer and the screen as they
            // are.
            if (stored < 0 || count >= shape.chars || str.length() >= shape.chars) break;
            str.push_back(static_cast<char>(stored));
            at(shape.column(count));
            Write(static_cast<char>(stored));
            ++count;
            at(shape.rest(count));
            break;
        }
        }
    }
}

} // namespace detail

namespace {

// Input types as the code reads them: 1 takes letters and space; 2 takes letters, space and
// digits; 3 takes digits only; 4 takes any printable byte; 5 takes only X or x. Bytes of 128 and
// up pass only for type 4.
bool accepts(std::uint8_t intype, char ch) {
    const auto c = static_cast<std::uint8_t>(ch);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ';
    const bool digit = c >= '0' && c <= '9';
    if (c == 'X' || c == 'x') return intype == 1 || intype == 2 || intype == 4 || intype == 5;
    if (letter) return intype == 1 || intype == 2 || intype == 4;
    if (digit) return intype == 2 || intype == 3 || intype == 4;
    if (c >= 33) return intype == 4;
    return false;  // control characters, Esc among them
}

// A check mark is stored as "X" whichever case was typed.
int accept_class(std::uint8_t intype, char ch) {
    if (!accepts(intype, ch)) return -1;
    return intype == kCheckMark ? 'X' : static_cast<unsigned char>(ch);
}

// Passed as both of the field's position maps, so the cursor goes to x plus the character count.
int same_place(int n) { return n; }

} // namespace

void Input(std::uint8_t X, std::uint8_t Y, std::uint8_t Fore, std::uint8_t Back, std::uint8_t Chars,
           std::uint8_t Intype, rtl::ShortString& Str, std::uint8_t& Next, char WrChar, std::uint8_t WrCol,
           std::uint8_t WrBack, bool Show) {
    detail::bright_background(WrCol, WrBack);
    detail::bright_background(Fore, Back);
    auto answer_colours = [&] { TextColor(Fore); TextBackground(Back); };
    auto filler_colours = [&] { TextColor(WrCol); TextBackground(WrBack); };

    apputils::cursoff();
    GotoXY(X, Y);
    answer_colours();
    // An answer never outgrows its field through this editor; drawing stays inside it.
    Write(Str.view().substr(0, Chars));
    filler_colours();
    // Filler covers the cells from just past the answer to the field's end; an answer as long as
    // the field gets none.
    for (std::size_t pos = Str.length() + 1; pos <= Chars; ++pos) Write(WrChar);
    detail::edit_field({X, Y, Chars, same_place, same_place}, {Fore, Back, WrCol, WrBack, WrChar}, Str, Next, Show,
                       accept_class, Intype);
}

} // namespace vokapp
