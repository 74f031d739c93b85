#pragma once
// Short string of the Pascal run time: one length byte followed by up to 255 characters,
// 256 bytes of storage. Appending past 255 characters drops the excess, as the run
// time's concatenation does.
#include <array>
#include <cstdint>
#include <string_view>

namespace rtl {

struct ShortString {
    static constexpr std::size_t kCapacity = 255;

    std::uint8_t len = 0;
    std::array<char, kCapacity> chars{};

    ShortString() = default;
    ShortString(std::string_view s) { assign(s); }  // NOLINT: Pascal assigns literals freely
    ShortString& operator=(std::string_view s) {
        assign(s);
        return *this;
    }

    std::size_t length() const { return len; }
    bool empty() const { return len == 0; }
    std::string_view view() const { return {chars.data(), len}; }

    // 1-based, as the Pascal program indexes it.
    std::uint8_t at1(std::size_t i) const { return static_cast<std::uint8_t>(chars[i - 1]); }

    void clear() { len = 0; }
    void assign(std::string_view s) {
        len = static_cast<std::uint8_t>(s.size() < kCapacity ? s.size() : kCapacity);
        for (std::size_t i = 0; i < len; ++i) chars[i] = s[i];
    }
    void push_back(char c) {
        if (len < kCapacity) chars[len++] = c;
    }
    void append(std::string_view s) {
        for (char c : s) push_back(c);
    }
    void pop_back() {
        if (len > 0) --len;
    }

    friend bool operator==(const ShortString& a, const ShortString& b) { return a.view() == b.view(); }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
};

static_assert(sizeof(ShortString) == 256, "a short string is a length byte and 255 characters");

// UpCase of the run time: only a..z change.
constexpr char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

} // namespace rtl
