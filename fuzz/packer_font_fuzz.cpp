// The font drawings: any text is read (for a scroller of 31 rows, as shipped) or refused
// with one line; a font that is read comes back through format_font_drawings with the same
// glyph rectangles (the packer's unpack writes fonts so).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.hpp"
#include "tools/packer/errors.hpp"
#include "tools/packer/font_drawings.hpp"

namespace {

constexpr long kScrollHeight = 31;
constexpr long kGlyphWidth = 17;

bool same_rectangle(const packer::Font& a, const packer::Font& b, std::size_t code) {
    const std::size_t oa = a.offsets[code], ob = b.offsets[code];
    for (std::size_t y = 0; y < kScrollHeight; ++y)
        for (std::size_t x = 0; x < kGlyphWidth; ++x)
            if (a.picture[oa + y * 320 + x] != b.picture[ob + y * 320 + x]) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    packer::Font font;
    try {
        font = packer::parse_font_drawings(source, kScrollHeight, "font.txt");
    } catch (const packer::SourceError& e) {
        fuzz::require_one_line(e.what(), "parse_font_drawings");
        return 0;
    }
    fuzz::require(font.picture.size() == 64'000, "the font picture has 64000 bytes");

    // Only fonts whose every glyph rectangle lies inside the picture can be written back.
    for (const auto offset : font.offsets)
        if (offset + (kScrollHeight - 1) * 320 + kGlyphWidth > 64'000) return 0;
    std::string formatted;
    try {
        formatted = packer::format_font_drawings(font, kGlyphWidth, kScrollHeight);
    } catch (const packer::SourceError& e) {
        fuzz::require_one_line(e.what(), "format_font_drawings");  // more colours than symbols
        return 0;
    }
    packer::Font again;
    try {
        again = packer::parse_font_drawings(formatted, kScrollHeight, "formatted.txt");
    } catch (const packer::SourceError& e) {
        fuzz::fail(std::string("format_font_drawings wrote drawings that do not read back: ") + e.what());
    }
    for (std::size_t c = 0; c < 256; ++c)
        fuzz::require(same_rectangle(font, again, c), "every glyph reads back with the same pixels");
    return 0;
}
