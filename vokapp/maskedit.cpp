// The masked editors. The screen image holds the mask ("-" of the ZIP code; brackets,
// separator cell and "-" of a telephone number) and the filler dots; the editors write
// only the typed characters and put a filler back where one is deleted.
#include "apputils/apputils.hpp"
#include "console/crt.hpp"
#include "vokapp/editor.hpp"
#include "vokapp/globals.hpp"

namespace vokapp {

using namespace console;

namespace {

bool digit_or_blank(char c) { return (c >= '0' && c <= '9') || c == ' '; }

std::uint8_t col_at(std::uint8_t X, int offset) { return static_cast<std::uint8_t>(X + offset); }

// Mask columns between the first digit and the next free digit position.
std::uint8_t phone_adder(int n) { return n < 3 ? 0 : (n < 6 ? 2 : 3); }

} // namespace

void Inputzip(std::uint8_t X, std::uint8_t Y, std::uint8_t Fore, std::uint8_t Back, rtl::ShortString& Str,
              std::uint8_t& Next, char WrChar, std::uint8_t WrCol, std::uint8_t WrBack, bool Show) {
    constexpr std::uint8_t Chars = 9;
    detail::bright_background(WrCol, WrBack);
    detail::bright_background(Fore, Back);
    auto answer_colours = [&] { TextColor(Fore); TextBackground(Back); };
    auto filler_colours = [&] { TextColor(WrCol); TextBackground(WrBack); };
    auto offset_of = [](int index) { return index < 5 ? index : index + 1; };  // 0-based character

    apputils::cursoff();
    const std::string_view answer = Str.view().substr(0, Chars);
    // Empty digit positions show the filler; the image has it there already, drawing it
    // again keeps the field right whatever was on the screen.
    filler_colours();
    for (int k = static_cast<int>(answer.size()); k < Chars; ++k) {
        GotoXY(col_at(X, offset_of(k)), Y);
        Write(WrChar);
    }
    GotoXY(X, Y);
    answer_colours();
    if (answer.size() <= 5) {
        Write(answer);
    } else {
        Write(answer.substr(0, 5));
        GotoXY(col_at(X, 6), Y);
        Write(answer.substr(5));
    }
    std::int16_t I = static_cast<std::int16_t>(answer.size());
    GotoXY(col_at(X, I > 5 ? I + 1 : I), Y);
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
                const std::uint8_t at = col_at(X, I >= 5 ? I + 1 : I);
                GotoXY(at, Y);
                filler_colours();
                Write(WrChar);
                answer_colours();
                GotoXY(at, Y);
            }
            break;
        case detail::KeyAction::Character:
            if (digit_or_blank(key.ch) && I < Chars) {
                Str.push_back(key.ch);
                ++I;
                if (I > 5) GotoXY(col_at(X, I), Y);
                Write(key.ch);
            }
            break;
        }
    }
}

void InputPhone(std::uint8_t X, std::uint8_t Y, std::uint8_t Fore, std::uint8_t Back, rtl::ShortString& Str,
                std::uint8_t& Next, char WrChar, std::uint8_t WrCol, std::uint8_t WrBack, bool Show) {
    constexpr std::uint8_t Chars = 10;
    apputils::cursoff();
    detail::bright_background(WrCol, WrBack);
    detail::bright_background(Fore, Back);
    auto answer_colours = [&] { TextColor(Fore); TextBackground(Back); };
    auto filler_colours = [&] { TextColor(WrCol); TextBackground(WrBack); };

    const std::string_view answer = Str.view().substr(0, Chars);
    GotoXY(X, Y);
    answer_colours();
    if (answer.size() <= 3) {
        Write(answer);
    } else if (answer.size() <= 6) {
        Write(answer.substr(0, 3));
        GotoXY(col_at(X, 5), Y);
        Write(answer.substr(3));
    } else {
        Write(answer.substr(0, 3));
        GotoXY(col_at(X, 5), Y);
        Write(answer.substr(3, 3));
        GotoXY(col_at(X, 9), Y);
        Write(answer.substr(6));
    }
    std::int16_t I = static_cast<std::int16_t>(answer.size());
    std::uint8_t Adder = phone_adder(I);
    GotoXY(col_at(X, I + Adder), Y);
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
                Adder = phone_adder(I);
                GotoXY(col_at(X, I + Adder), Y);
                filler_colours();
                Write(WrChar);
                answer_colours();
                GotoXY(col_at(X, I + Adder), Y);
            }
            break;
        case detail::KeyAction::Character:
            if (digit_or_blank(key.ch) && I < Chars) {
                Str.push_back(key.ch);
                ++I;
                GotoXY(col_at(X, I + Adder - 1), Y);
                Write(key.ch);
                Adder = phone_adder(I);
                GotoXY(col_at(X, I + Adder), Y);
            }
            break;
        }
    }
}

} // namespace vokapp
