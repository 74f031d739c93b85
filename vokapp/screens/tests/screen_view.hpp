#pragma once
// Reading cells of a stored 80x50 screen by row and column counted from 1.
#include <cstdint>
#include <string>

namespace screens_test {

struct Cell {
    std::uint8_t ch;
    std::uint8_t attr;
};

struct View {
    const char* name;
    const std::uint8_t* cells;
    Cell at(int row, int col) const;
};

View intro();
View screen1();
View screen2();
View endscrn();

// Light and dark text colour of a word fade on the light grey panel.
struct Fade {
    std::uint8_t light;
    std::uint8_t dark;
};
inline constexpr Fade kBlue{9, 1};
inline constexpr Fade kGreen{10, 2};
inline constexpr Fade kRed{12, 4};

// Empty string when the text stands at (row, col) as a word fade with dark_letters dark
// letters after each word's first; otherwise what differs.
std::string check_fade(const View& v, int row, int col, const std::string& text, Fade fade,
                       int dark_letters);

} // namespace screens_test
