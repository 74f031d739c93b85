/*
 * Turns UTF-8 status text into two forms: UTF-8 with control characters shown as '?', and code
 * page 437 bytes for drawing on the PC's screen. The code page 437 form replaces dashes, curly
 * quotes and the ellipsis with ASCII. Both walk the text through each_char, which reports broken
 * bytes as a missing value.
 */
#include "frontends/status_text.hpp"

#include <optional>

#include "frontends/keyboard/keyboard.hpp"
#include "pc/render.hpp"

namespace frontends {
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
        f(std::optional<char32_t>{c->code_point});
        utf8.remove_prefix(c->length);
    }
}

} // namespace

std::string status_text_utf8(std::string_view utf8) {
    std::string out;
    each_char(utf8, [&](std::optional<char32_t> c) {
        const char32_t u = c.value_or(0);
        // C0 and C1 control characters and broken bytes each become '?', so "a\nb" gives "a?b".
        if (!c || u < 0x20 || (u >= 0x7F && u < 0xA0)) {
            out += '?';
        } else {
            out += keyboard::encode_utf8(u);
        }
    });
    return out;
}

std::string status_text_cp437(std::string_view utf8) {
    std::string codes;
    each_char(utf8, [&](std::optional<char32_t> c) {
        const char32_t u = c.value_or(0);
        if (!c) {
            codes += '?';
        } else if (u == '\t') {
            codes += ' ';
        } else if (u >= 0x20 && u < 0x7F) {
            codes += static_cast<char>(u);
        } else if (const auto code = u >= 0xA0 ? pc::unicode_to_cp437(u) : std::nullopt) {
            codes += static_cast<char>(*code);
        } else if (u == 0x2013 || u == 0x2014) {
            codes += '-';
        } else if (u == 0x2018 || u == 0x2019) {
            codes += '\'';
        } else if (u == 0x201C || u == 0x201D) {
            codes += '"';
        } else if (u == 0x2026) {
            // One character becomes three bytes here.
            codes += "...";
        } else {
            codes += '?';
        }
    });
    return codes;
}

} // namespace frontends
