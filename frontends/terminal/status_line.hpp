// A companion's status lines in the terminal: the line over or below the picture as cells
// or as bytes for a row of its own, and the title for terminals that take one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frontends/terminal/screen.hpp"

namespace frontends::term {

inline constexpr std::uint32_t kStatusFg = 0xFFFFFF;  // white
inline constexpr std::uint32_t kStatusBg = 0x800000;  // on dark red

// UTF-8 text as code page 437 codes for cells, one space before it, cut with "..." to
// width codes: characters that the code page lacks, control characters and broken UTF-8
// become '?', a tab a space.
std::string status_codes(std::string_view utf8, int width);

// Row row of the screen becomes the status line, across the screen's width.
void paint_status_row(Screen& screen, int row, std::string_view utf8);

// Bytes that show the line on row row (0-based) of a terminal cols wide, in its colours
// across the whole row, or with empty text erase the row. They leave the pen and the
// cursor elsewhere than before.
std::string status_row_bytes(int row, int cols, std::string_view utf8);

// True for terminals whose title can be set with OSC 2 (xterm and its kin, screen, tmux).
bool terminal_takes_titles(std::string_view term);

// OSC 2 that sets the title: "PROGRAM - TITLE", or "PROGRAM" alone for an empty title.
// Control characters (which could end the sequence or start another) and broken UTF-8
// become '?'.
std::string title_bytes(std::string_view program, std::string_view title);

} // namespace frontends::term
