/*
 * Turns UTF-8 status text into code page 437 codes cut to a width, then lays them out either as
 * cells on a Screen row or as raw bytes for a terminal row of their own. It also decides from TERM
 * whether the terminal takes an OSC 2 title, and builds that title. Both row painters use
 * status_codes and fill the columns past its end with spaces in the status colours.
 */
#include "frontends/terminal/status_line.hpp"

#include <algorithm>
#include <array>

#include "frontends/status_text.hpp"
#include "frontends/terminal/glyphs.hpp"
#include "pc/render.hpp"

namespace frontends::term {

std::string status_codes(std::string_view utf8, int width) {
    std::string codes = " " + status_text_cp437(utf8);
    width = std::max(width, 0);
    if (static_cast<int>(codes.size()) > width) {
        codes.resize(static_cast<std::size_t>(width));
        // The last three codes become dots, but never index 0, so the leading space stays. With
        // width 10, indices 7 to 9 become dots; with width 2, only index 1 does.
        for (int i = std::max(width - 3, 1); i < width; ++i) codes[static_cast<std::size_t>(i)] = '.';
    }
    return codes;
}

void paint_status_row(Screen& screen, int row, std::string_view utf8) {
    // A row outside the screen is ignored.
    if (row < 0 || row >= screen.rows) return;
    const std::string codes = status_codes(utf8, screen.cols);
    for (int col = 0; col < screen.cols; ++col) {
        const auto code = col < static_cast<int>(codes.size()) ? static_cast<std::uint8_t>(codes[static_cast<std::size_t>(col)])
                                                               : std::uint8_t{' '};
        screen.at(col, row) = Cell{code, kStatusFg, kStatusBg};
    }
}

std::string status_row_bytes(int row, int cols, std::string_view utf8) {
    std::string out = "\x1b[" + std::to_string(row + 1) + "H";
    // Empty text resets the colours and erases the whole row instead of painting a blank line.
    if (utf8.empty()) return out + "\x1b[0m\x1b[2K";
    out += "\x1b[38;2;255;255;255;48;2;128;0;0m";
    static_assert(kStatusFg == 0xFFFFFF && kStatusBg == 0x800000, "the colours above");
    const std::string codes = status_codes(utf8, cols);
    const GlyphTable& glyphs = glyph_table();
    for (int col = 0; col < cols; ++col) {
        const auto code = col < static_cast<int>(codes.size()) ? static_cast<std::uint8_t>(codes[static_cast<std::size_t>(col)])
                                                               : std::uint8_t{' '};
        // Each code is written through the glyph table, so code page 437 codes reach the terminal
        // as UTF-8 characters.
        out += glyphs[code].utf8;
    }
    return out + "\x1b[0m";
}

bool terminal_takes_titles(std::string_view term) {
    constexpr std::array<std::string_view, 11> kinds = {"xterm", "screen", "tmux", "rxvt", "alacritty", "foot",
                                                         "kitty", "wezterm", "konsole", "gnome", "vte"};
    for (const std::string_view k : kinds)
        if (term.substr(0, k.size()) == k) return true;
    // "st" counts only as the whole name or before a dash.
    return term == "st" || term.substr(0, 3) == "st-";
}

std::string title_bytes(std::string_view program, std::string_view title) {
    std::string text(program);
    if (!title.empty()) text += " - ";
    text += title;
    // OSC 2 starts with ESC ] 2 ; and ends with BEL.
    return "\x1b]2;" + status_text_utf8(text) + "\x07";
}

} // namespace frontends::term
