#pragma once
// Code page 437 as terminal characters: every code 00h-FFh, with the glyphs of the
// control codes, plus the upper half block used for graphics.
#include "frontends/terminal/screen.hpp"

namespace frontends::term {

const GlyphTable& glyph_table();

} // namespace frontends::term
