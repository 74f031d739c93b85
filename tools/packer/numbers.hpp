#pragma once
// Numbers in the sources: decimal or 0x hexadecimal, with an optional sign. A leading zero
// does not make a number octal: "010" is ten.
#include <charconv>
#include <optional>
#include <string_view>

namespace packer {

inline std::optional<long> parse_number(std::string_view word) {
    std::size_t i = 0;
    bool negative = false;
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
        negative = word[0] == '-';
        i = 1;
    }
    int base = 10;
    if (word.size() > i + 1 && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == word.size() || word[i] == '-' || word[i] == '+') return std::nullopt;
    long value = 0;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data() + i, end, value, base);
    if (error != std::errc() || stop != end) return std::nullopt;
    return negative ? -value : value;
}

} // namespace packer
