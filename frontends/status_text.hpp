#pragma once
// A status line (a companion's message or title, text that comes from files) as the PC's
// characters: what code page 437 has stays, the dashes, quotes and ellipsis of typeset text
// become their typed forms, a tab is a space, and control characters, broken UTF-8 and
// everything else become '?', so the line can neither move a terminal's cursor nor end an
// escape sequence early.
#include <string>
#include <string_view>

namespace frontends {

std::string status_text_cp437(std::string_view utf8);
// The same line kept in UTF-8 (for a terminal's title), with control characters and broken
// UTF-8 as '?'.
std::string status_text_utf8(std::string_view utf8);

} // namespace frontends
