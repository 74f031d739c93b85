#pragma once
// What the targets that decode keys from a byte stream (a terminal's, a BBS caller's) share:
// the properties every decoded key must have, the keys' names for a message, and the small
// generator that cuts the stream into reads of other sizes.
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/terminal/keys.hpp"
#include "fuzz/fuzz_check.hpp"

namespace fuzz {

struct Rng {
    std::uint32_t s;
    std::uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
};

// Every key is a key of the PC keyboard: printable ASCII as a character, a character by its
// code above 7Fh, and scan codes for each.
inline void check_keys(const std::vector<frontends::term::KeyEvent>& keys) {
    using frontends::term::Key;
    for (const frontends::term::KeyEvent& k : keys) {
        require(k.key <= Key::Code, "a known key");
        if (k.key == Key::Char) require(k.ch >= 0x20 && k.ch <= 0x7E, "a character key is printable ASCII");
        if (k.key == Key::Code) require(static_cast<unsigned char>(k.ch) >= 0x80, "a character by its code lies above 7Fh");
        require(!frontends::term::set1_bytes(k).empty(), "every key has scan codes");
    }
}

inline std::string names(const std::vector<frontends::term::KeyEvent>& keys) {
    std::string s;
    for (const auto& k : keys) s += frontends::term::key_name(k) + "; ";
    return s;
}

} // namespace fuzz
