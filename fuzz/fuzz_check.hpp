#pragma once
// What the fuzz targets hold their code to. A broken property prints one line and aborts,
// so that libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void fail(std::string_view what) {
    std::fprintf(stderr, "fuzz property broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

inline void require(bool ok, std::string_view what) {
    if (!ok) fail(what);
}

// Bad input is refused with one line: not empty, no line break.
inline void require_one_line(std::string_view message, std::string_view who) {
    if (message.empty() || message.find('\n') != std::string_view::npos) {
        std::fprintf(stderr, "%.*s message: \"%.*s\"\n", static_cast<int>(who.size()), who.data(),
                     static_cast<int>(message.size()), message.data());
        fail("a refusal is one non-empty line");
    }
}

} // namespace fuzz
