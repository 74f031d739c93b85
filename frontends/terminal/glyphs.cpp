#include "frontends/terminal/glyphs.hpp"

#include "pc/render.hpp"

namespace frontends::term {
namespace {

GlyphTable build() {
    GlyphTable t(kGlyphCount);
    for (int code = 0; code < 256; ++code) {
        const char32_t cp = pc::cp437_to_unicode(static_cast<std::uint8_t>(code));
        Glyph& g = t[static_cast<std::size_t>(code)];
        // Null, space and the no-break space (FFh) all draw nothing; a terminal is sent a
        // plain space for them, never a control character.
        const bool nothing = cp <= 0x20 || (cp >= 0x7F && cp <= 0xA0);
        g.utf8 = nothing ? std::string(" ") : utf8(cp);
        g.blank = nothing;
        g.solid = cp == U'\u2588';
    }
    t[kUpperHalf].utf8 = utf8(U'\u2580');
    return t;
}

} // namespace

const GlyphTable& glyph_table() {
    static const GlyphTable table = build();
    return table;
}

} // namespace frontends::term
