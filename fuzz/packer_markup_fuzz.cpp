// The scroll text markup, in both encodings: any text is read or refused with one line
// that names line and column; the bytes read come back unchanged through
// format_scroll_text (the packer's unpack writes scroll texts so).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "tools/packer/errors.hpp"
#include "tools/packer/scroll_markup.hpp"

namespace {

void round_trip(const std::string& source, packer::TextEncoding encoding) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = packer::parse_scroll_text(source, encoding, "scroll.txt");
    } catch (const packer::SourceError& e) {
        fuzz::require_one_line(e.what(), "parse_scroll_text");
        return;
    }
    // Every stored byte takes at least one byte of markup.
    fuzz::require(bytes.size() <= source.size(), "no more bytes than the source has");
    for (const std::size_t width : {std::size_t{64}, std::size_t{1}}) {
        const std::string formatted = packer::format_scroll_text(bytes, width);
        std::vector<std::uint8_t> again;
        try {
            again = packer::parse_scroll_text(formatted, packer::TextEncoding::Utf8, "formatted.txt");
        } catch (const packer::SourceError& e) {
            fuzz::fail(std::string("format_scroll_text wrote markup that does not read back: ") + e.what());
        }
        fuzz::require(again == bytes, "scroll text bytes read back as written");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    round_trip(source, packer::TextEncoding::Utf8);
    round_trip(source, packer::TextEncoding::Cp437);
    return 0;
}
