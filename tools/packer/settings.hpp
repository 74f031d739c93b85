#pragma once
// The settings file of an intro: `key = value` lines, '#' starts a comment line. It names the
// other sources (paths relative to the settings file) and holds every stored setting.
//
//   picture = picture.png        320x200 PNG: an indexed one keeps its palette (taken to 6
//                                bits); a truecolour or greyscale one is quantised
//   dither = 1                   0..1: how much a quantised picture is dithered
//   fit = stretch                stretch | contain | cover: scale a picture of another size
//   reserve = 121..152 from strip.png [row N]
//                                palette indices 121 to 152 hold the first 32 pixels of row
//                                N (0) of strip.png, in order; may be given more than once
//   font = font.txt              glyph drawings (font_drawings.hpp)
//   text = scroll.txt            scroll text with markup (scroll_markup.hpp)
//   text_encoding = utf-8        utf-8 or cp437
//   end_screen = end.bin         80x25 text screen, 4000 bytes (character, attribute)
//   end_screen_length = 4000     bytes of it copied to the screen
//   ident = "..."                identification text, up to 32 characters (printable ASCII
//                                without '"'), or [list of up to 32 byte values]
//   end_message = [...]          up to 50 byte values that DOS prints after the end screen,
//                                up to the first '$' (the rest of the 50 bytes are '$');
//                                without it: 23 line breaks
//   pre_effect = fade            none | fade
//   entry_effect = slide         at-once | fade | tiles | slide | none
//   exit_effect = tiles          none | fade | tiles | slide
//   slide_in_step = 10, slide_out_step = 1, fade_out_steps = 64, fade_in_steps = 64
//   scroll_height = 31, glyph_width = 17, scroll_speed = 3, window_offset = 0
//   entry_tiles = zero           a pattern (tile_orders.hpp) or [list of 160 tile numbers]
//   exit_tiles = spiral
// Effects may also be given as their stored numbers (0..255).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/packer/tile_orders.hpp"

namespace packer {

// 23 line breaks (LF CR) that move the cursor below the first 23 rows of the end screen, then
// "$$$$": DOS prints the message up to its first "$".
std::string default_end_message();

// Palette indices first..last that hold colours given in a strip picture, in order: the
// ranges the scroll text cycles, and colours the font names.
struct Reserve {
    int first = 0, last = 0;
    std::string file;
    int row = 0;

    bool operator==(const Reserve&) const = default;
};

struct Settings {
    std::string picture = "picture.png";
    std::string font = "font.txt";
    std::string text = "scroll.txt";
    std::string text_encoding = "utf-8";
    std::string end_screen = "end.bin";
    long end_screen_length = 4000;
    std::string ident;        // the bytes of IdentText, up to 32 (the rest are 0)
    std::string end_message = default_end_message();  // the 50 bytes of EndMessage
    long pre_effect = 1, entry_effect = 1, exit_effect = 1;
    long slide_in_step = 10, slide_out_step = 1;
    long fade_out_steps = 64, fade_in_steps = 64;
    long scroll_height = 31, glyph_width = 17, scroll_speed = 3, window_offset = 0;
    TileOrder entry_tiles{}, exit_tiles{};
    double dither = 1.0;        // dithering of a quantised picture, 0 (none) to 1 (full)
    std::string fit;            // "" (refuse another size), stretch, contain or cover
    std::vector<Reserve> reserves;

    bool operator==(const Settings&) const = default;
};

// Throws SourceError naming the file and line.
Settings parse_settings(const std::string& text, const std::string& file_name);
std::string format_settings(const Settings& settings);

} // namespace packer
