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

int digit_or_blank(std::uint8_t, char c) { return (c >= '0' && c <= '9') || c == ' ' ? c : -1; }

std::uint8_t col_at(std::uint8_t X, int offset) { return static_cast<std::uint8_t>(X + offset); }

// ZIP: five digits, the dash, four digits. The cursor waits on the dash after the fifth.
int zip_column(int index) { return index < 5 ? index : index + 1; }
int zip_rest(int count) { return count > 5 ? count + 1 : count; }

// Telephone: "(" is part of the mask before X; ")" and the grey cell come after the third
// digit, "-" after the sixth. The cursor always waits on the next digit's place.
int phone_column(int index) { return index + (index < 3 ? 0 : (index < 6 ? 2 : 3)); }

} // namespace

void Inputzip(std::uint8_t X, std::uint8_t Y, std::uint8_t Fore, std::uint8_t Back, rtl::ShortString& Str,
              std::uint8_t& Next, char WrChar, std::uint8_t WrCol, std::uint8_t WrBack, bool Show) {
    constexpr std::uint8_t Chars = 9;
    detail::bright_background(WrCol, WrBack);
    detail::bright_background(Fore, Back);
    auto answer_colours = [&] { TextColor(Fore); TextBackground(Back); };
    auto filler_colours = [&] { TextColor(WrCol); TextBackground(WrBack); };

    apputils::cursoff();
    const std::string_view answer = Str.view().substr(0, Chars);
    // Empty digit positions show the filler; the image has it there already, drawing it
    // again keeps the field right whatever was on the screen.
    filler_colours();
    for (int k = static_cast<int>(answer.size()); k < Chars; ++k) {
        GotoXY(col_at(X, zip_column(k)), Y);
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
    detail::edit_field({X, Y, Chars, zip_column, zip_rest}, {Fore, Back, WrCol, WrBack, WrChar}, Str, Next, Show,
                       digit_or_blank, 0);
}

void InputPhone(std::uint8_t X, std::uint8_t Y, std::uint8_t Fore, std::uint8_t Back, rtl::ShortString& Str,
                std::uint8_t& Next, char WrChar, std::uint8_t WrCol, std::uint8_t WrBack, bool Show) {
    constexpr std::uint8_t Chars = 10;
    apputils::cursoff();
    detail::bright_background(WrCol, WrBack);
    detail::bright_background(Fore, Back);
    auto answer_colours = [&] { TextColor(Fore); TextBackground(Back); };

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
    detail::edit_field({X, Y, Chars, phone_column, phone_column}, {Fore, Back, WrCol, WrBack, WrChar}, Str, Next,
                       Show, digit_or_blank, 0);
}

} // namespace vokapp
