// The DOOR32.SYS parser: any text is refused with one line of printable ASCII (the message
// goes to the board's log and the sysop's screen, so what it quotes of the file must not
// reach them as control characters) or read with every field in its range; LF and CR LF
// line ends read the same.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/door/dropfile.hpp"
#include "fuzz/fuzz_check.hpp"

namespace {

namespace door = frontends::door;

std::optional<door::DropFile> parse(std::string_view text, std::string* error) {
    try {
        return door::parse_door32(text);
    } catch (const door::DropFileError& e) {
        fuzz::require_one_line(e.message, "parse_door32");
        for (const char c : e.message)
            if (c < 0x20 || c > 0x7E) {
                std::fprintf(stderr, "parse_door32 message: \"%s\"\n", e.message.c_str());
                fuzz::fail("a refusal is printable ASCII");
            }
        if (error) *error = e.message;
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    std::string error;
    const std::optional<door::DropFile> d = parse(text, &error);
    if (d) {
        const int comm = static_cast<int>(d->comm);
        fuzz::require(comm >= 0 && comm <= 2, "communication type 0 to 2");
        fuzz::require(d->handle >= 0 && d->handle <= 1'000'000, "handle 0 to 1000000");
        fuzz::require(d->minutes_left >= 0 && d->minutes_left <= 1'000'000, "time left 0 to 1000000 minutes");
        fuzz::require(d->emulation >= 0 && d->emulation <= 4, "emulation 0 to 4");
    }

    // The same file as written with CR LF line ends.
    if (text.find('\r') == std::string_view::npos) {
        std::string crlf;
        for (const char c : text) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        std::string crlf_error;
        const std::optional<door::DropFile> again = parse(crlf, &crlf_error);
        fuzz::require(d.has_value() == again.has_value(), "CR LF line ends read as LF ones");
        if (d) {
            fuzz::require(d->comm == again->comm && d->handle == again->handle &&
                              d->minutes_left == again->minutes_left && d->emulation == again->emulation,
                          "CR LF line ends give the same fields");
        } else {
            fuzz::require(error == crlf_error, "CR LF line ends are refused as LF ones");
        }
    }
    return 0;
}
