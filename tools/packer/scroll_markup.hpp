#pragma once
// The scroll text as an editable text file. Characters stand for themselves (UTF-8 mapped to
// code page 437, or code page 437 bytes as they are); a line break stands for one space, and
// the line break at the end of the file for nothing. Control codes are words in braces:
//
//   {restart}            231  go back to the start of the text
//   {faster}             242  scroll speed + 1
//   {slower}             243  scroll speed - 1
//   {push F E D}         250  rotate colours F .. E-1 once every D+1 frames
//   {pop}                251  stop the newest rotation and give its colours back
//   {freeze}             252  stop the newest rotation, keep its colours as they are
//   {copy F E T}         253  copy picture colours F .. E-1 to colours T onwards
//   {char N}                  the character of code N (0..255), e.g. one without a key
//   {{  }}                    literal braces
//
// Operands are numbers 0..255 (decimal or 0x hex). Characters whose code page 437 code is a
// control code (231, 242, 243, 250-253) cannot be written as characters, nor as {char N}.
// A code may lack operands only as the last thing of a text that fills the 4000 bytes of
// ScrollText exactly (the operands would lie past its end; unpack writes such an unread end).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace packer {

enum class TextEncoding { Utf8, Cp437 };

// Throws SourceError naming the file, line and column.
std::vector<std::uint8_t> parse_scroll_text(const std::string& source, TextEncoding encoding, const std::string& file_name);

// The markup of stored text bytes, written as UTF-8, broken into lines of at most about
// `width` columns at single spaces. parse_scroll_text of the result gives the bytes back.
std::string format_scroll_text(const std::vector<std::uint8_t>& bytes, std::size_t width = 64);

// The bytes of a stored ScrollText (4000 bytes) that its markup gives: without the zeros
// that fill it at the end, but with every operand of a code that it ends with.
std::vector<std::uint8_t> stored_text(std::span<const std::uint8_t> scroll_text);

} // namespace packer
