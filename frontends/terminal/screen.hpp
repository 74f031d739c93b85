#pragma once
// What the terminal should show: a grid of cells (glyph, 24-bit foreground and background)
// and the cursor. The writer turns the difference between two of them into bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace frontends::term {

// Glyph numbers: 0..255 are code page 437 codes; kUpperHalf is the upper half block.
inline constexpr std::uint16_t kUpperHalf = 256;
inline constexpr std::uint16_t kGlyphCount = 257;

struct Glyph {
    std::string utf8;
    bool blank = false;  // shows only the background
    bool solid = false;  // shows only the foreground
};
using GlyphTable = std::vector<Glyph>;  // indexed by glyph number

struct Cell {
    std::uint16_t glyph = ' ';
    std::uint32_t fg = 0;  // 0x00RRGGBB
    std::uint32_t bg = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 12);

enum class CursorStyle : std::uint8_t { Underline, Block };

struct Screen {
    int cols = 0;
    int rows = 0;
    std::vector<Cell> cells;  // row by row
    bool cursor_visible = false;
    int cursor_col = 0;  // 0-based
    int cursor_row = 0;
    CursorStyle cursor_style = CursorStyle::Underline;

    void resize(int c, int r) {
        cols = c;
        rows = r;
        cells.assign(static_cast<std::size_t>(c) * static_cast<std::size_t>(r), Cell{});
    }
    Cell& at(int col, int row) { return cells[static_cast<std::size_t>(row * cols + col)]; }
    const Cell& at(int col, int row) const { return cells[static_cast<std::size_t>(row * cols + col)]; }
};

// UTF-8 bytes of a code point.
std::string utf8(char32_t cp);

} // namespace frontends::term
