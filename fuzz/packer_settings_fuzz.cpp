// The packer's settings file: any text is read or refused with one line; what is read
// comes back through format_settings (the packer's unpack writes settings so) as settings
// that pack into the same image.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.hpp"
#include "tools/packer/errors.hpp"
#include "tools/packer/settings.hpp"

namespace {

// IdentText is padded with zeros to its 32 bytes: "AB" and "AB\0" pack the same.
packer::Settings as_packed(packer::Settings s) {
    s.ident.resize(32, '\0');
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    packer::Settings s;
    try {
        s = packer::parse_settings(text, "settings.txt");
    } catch (const packer::SourceError& e) {
        fuzz::require_one_line(e.what(), "parse_settings");
        return 0;
    }
    fuzz::require(s.ident.size() <= 32, "ident has at most 32 characters");
    fuzz::require(s.text_encoding == "utf-8" || s.text_encoding == "cp437", "text_encoding is utf-8 or cp437");

    // unpack writes the file names of its own sources; the rest is what the image holds.
    s.picture = "picture.png";
    s.font = "font.txt";
    s.text = "scroll.txt";
    s.end_screen = "end.bin";
    const std::string formatted = packer::format_settings(s);
    packer::Settings again;
    try {
        again = packer::parse_settings(formatted, "formatted.txt");
    } catch (const packer::SourceError& e) {
        fuzz::fail(std::string("format_settings wrote settings that do not read back: ") + e.what());
    }
    fuzz::require(as_packed(again) == as_packed(s), "settings read back as written");
    return 0;
}
