/*
 * Gives tests named views of the four stored screens, reading cells by 1-based row and column, and
 * checks a run of text drawn as a colour fade on the light grey panel.
 */
#include "vokapp/screens/tests/screen_view.hpp"

#include <sstream>

#include "vokapp/screens/loadansi.hpp"

namespace screens_test {

Cell View::at(int row, int col) const
{
    // Two bytes a cell, row by row; row 2, column 3 gives (80 + 2) * 2 = 164.
    const int offset = ((row - 1) * 80 + (col - 1)) * 2;
    return {cells[offset], cells[offset + 1]};
}

View intro() { return {"INTRO", INTRO}; }
View screen1() { return {"Screen1", Screen1}; }
View screen2() { return {"Screen2", Screen2}; }
View endscrn() { return {"EndScrn", EndScrn}; }

std::string check_fade(const View& v, int row, int col, const std::string& text, Fade fade,
                       int dark_letters)
{
    std::ostringstream out;
    int pos = 0;  // letter index within the current word
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto want = static_cast<std::uint8_t>(text[i]);
        const int c = col + static_cast<int>(i);
        const Cell got = v.at(row, c);
        if (got.ch != want) {
            out << v.name << " row " << row << " col " << c << ": character " << int(got.ch)
                << ", expected " << int(want) << " of \"" << text << "\"";
            return out.str();
        }
        // The high nibble is the background; 7 is light grey.
        if ((got.attr >> 4) != 7) {
            out << v.name << " row " << row << " col " << c << ": attribute " << std::hex
                << int(got.attr) << " is not on light grey";
            return out.str();
        }
        // A blank starts a new word; its text colour is not checked.
        if (want == ' ') {
            pos = 0;
            continue;
        }
        // With kRed and dark_letters 1, "Opening" needs O in 12, p in 4 and the rest in 8.
        const std::uint8_t fg = pos == 0 ? fade.light : pos <= dark_letters ? fade.dark : 8;
        if ((got.attr & 0x0F) != fg) {
            out << v.name << " row " << row << " col " << c << ": colour " << int(got.attr & 0x0F)
                << ", expected " << int(fg) << " in \"" << text << "\"";
            return out.str();
        }
        ++pos;
    }
    return {};
}

} // namespace screens_test
