#pragma once
// What the monitor shows, as pixels: the picture of the window front end and of screenshots.
//   mode 13h: 320x400, one row per scan line, split screen and start address applied
//   text modes: 720x400, 9-dot cells from the 8x16 font, cursor and blink by frame count
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/video.hpp"

namespace pc {

class Machine;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
};

// The same picture as indices into a colour table: mode 13h DAC entries (256 colours), text
// the 16 text colours. The RGB picture is colours[pixels[i]].
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::array<std::uint32_t, 256> colours{};
};

// Renders the machine's current video state into out (resized as needed).
void render(const Machine& m, Image& out);
// Renders only scan lines [first_line, last_line) into out, which keeps its other lines;
// when out is not of the current mode's size, renders everything instead.
void render_lines(const Machine& m, Image& out, int first_line, int last_line);

void render_indexed(const Machine& m, IndexedImage& out);
// Only scan lines [first_line, last_line), as render_lines; the colours are all new.
void render_indexed_lines(const Machine& m, IndexedImage& out, int first_line, int last_line);
// The RGB picture of an indexed one.
void expand(const IndexedImage& in, Image& out);

// Code page 437 8x16 glyphs: 16 bytes per character, top row first, bit 7 leftmost.
const std::uint8_t* font8x16(std::uint8_t ch);

// Code page 437 code to Unicode code point, with the glyph characters of 00h-1Fh and 7Fh.
char32_t cp437_to_unicode(std::uint8_t ch);
// The code of 80h-FFh that shows c, if code page 437 has it (what a PC types with Alt and
// the keypad; the codes below 80h are typed with their own keys).
std::optional<std::uint8_t> unicode_to_cp437(char32_t c);

} // namespace pc
