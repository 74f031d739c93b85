#include "vokapp/editor.hpp"

#include "apputils/apputils.hpp"
#include "console/crt.hpp"
#include "vokapp/globals.hpp"

namespace vokapp {

using namespace console;

namespace detail {

Key next_key(bool show) {
    if (show) return {KeyAction::Forwards, 13};
    while (!KeyPressed()) {
    }
    const char ch = ReadKey();
    switch (static_cast<std::uint8_t>(ch)) {
    case 0: {
        // The scan code is consumed here, so it never counts as a typed character.
        const auto scan = static_cast<std::uint8_t>(ReadKey());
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

} // namespace detail

namespace {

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
    for (std::size_t pos = Str.length() + 1; pos <= Chars; ++pos) Write(WrChar);
    std::int16_t I = static_cast<std::int16_t>(Str.length() < Chars ? Str.length() : Chars);
    GotoXY(static_cast<std::uint8_t>(X + I), Y);
    bool Done = false;
    answer_colours();
    apputils::curson(Curs);

    while (!Done) {
        const detail::Key key = detail::next_key(Show);
        switch (key.action) {
        case detail::KeyAction::Forwards: Done = true; Next = 1; break;
        case detail::KeyAction::Backwards: Done = true; Next = 2; break;
        case detail::KeyAction::Stay: break;
        case detail::KeyAction::Backspace:
            if (!Str.empty()) {
                Str.pop_back();
                I = static_cast<std::int16_t>(Str.length());
                GotoXY(static_cast<std::uint8_t>(X + I), Y);
                filler_colours();
                Write(WrChar);
                answer_colours();
                GotoXY(static_cast<std::uint8_t>(X + I), Y);
            }
            break;
        case detail::KeyAction::Character: {
            char Ch = key.ch;
            if (!accepts(Intype, Ch)) break;
            if (Intype == kCheckMark) Ch = 'X';
            if (Chars > I && Str.length() < Chars) {
                Str.push_back(Ch);
                ++I;
                Write(Ch);
            }
            break;
        }
        }
    }
}

} // namespace vokapp
