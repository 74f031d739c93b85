#include "frontends/terminal/status_line.hpp"

#include <algorithm>
#include <array>

#include "frontends/keyboard/keyboard.hpp"
#include "frontends/terminal/glyphs.hpp"
#include "pc/render.hpp"

namespace frontends::term {
namespace {

// The UTF-8 text character by character: f(code point), or f(nullopt) for broken UTF-8.
template <class F>
void each_char(std::string_view utf8, F f) {
    while (!utf8.empty()) {
        const auto c = keyboard::decode_utf8(utf8);
        if (!c || c->length == 0) {
            f(std::optional<char32_t>{});
            utf8.remove_prefix(c ? utf8.size() : 1);  // cut short at the end, or not UTF-8
            continue;
        }
        utf8.remove_prefix(c->length);
        f(std::optional<char32_t>{c->code_point});
    }
}

bool control(char32_t u) { return u < 0x20 || (u >= 0x7F && u < 0xA0); }

} // namespace

std::string status_codes(std::string_view utf8, int width) {
    std::string codes = " ";
    each_char(utf8, [&](std::optional<char32_t> c) {
        const char32_t u = c.value_or(0);
        if (u == '\t') {
            codes += ' ';
        } else if (!c || control(u)) {
            codes += '?';
        } else if (u < 0x80) {
            codes += static_cast<char>(u);
        } else if (const auto code = pc::unicode_to_cp437(u)) {
            codes += static_cast<char>(*code);
        } else if (u == 0x2013 || u == 0x2014) {
            codes += '-';  // dashes, quotes and the ellipsis of typeset text, as typed
        } else if (u == 0x2018 || u == 0x2019) {
            codes += '\'';
        } else if (u == 0x201C || u == 0x201D) {
            codes += '"';
        } else if (u == 0x2026) {
            codes += "...";
        } else {
            codes += '?';
        }
    });
    width = std::max(width, 0);
    if (static_cast<int>(codes.size()) > width) {
        codes.resize(static_cast<std::size_t>(width));
        for (int i = std::max(width - 3, 1); i < width; ++i) codes[static_cast<std::size_t>(i)] = '.';
    }
    return codes;
}

void paint_status_row(Screen& screen, int row, std::string_view utf8) {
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
    if (utf8.empty()) return out + "\x1b[0m\x1b[2K";
    out += "\x1b[38;2;255;255;255;48;2;128;0;0m";
    static_assert(kStatusFg == 0xFFFFFF && kStatusBg == 0x800000, "the colours above");
    const std::string codes = status_codes(utf8, cols);
    const GlyphTable& glyphs = glyph_table();
    for (int col = 0; col < cols; ++col) {
        const auto code = col < static_cast<int>(codes.size()) ? static_cast<std::uint8_t>(codes[static_cast<std::size_t>(col)])
                                                               : std::uint8_t{' '};
        out += glyphs[code].utf8;
    }
    return out + "\x1b[0m";
}

bool terminal_takes_titles(std::string_view term) {
    constexpr std::array<std::string_view, 11> kinds = {"xterm", "screen", "tmux", "rxvt", "alacritty", "foot",
                                                         "kitty", "wezterm", "konsole", "gnome", "vte"};
    for (const std::string_view k : kinds)
        if (term.substr(0, k.size()) == k) return true;
    return term == "st" || term.substr(0, 3) == "st-";
}

std::string title_bytes(std::string_view program, std::string_view title) {
    std::string text(program);
    if (!title.empty()) text += " - ";
    text += title;
    std::string out = "\x1b]2;";
    each_char(text, [&](std::optional<char32_t> c) { out += c && !control(*c) ? utf8(*c) : std::string("?"); });
    return out + "\x07";
}

} // namespace frontends::term
