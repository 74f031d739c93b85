#pragma once
// What the DOS command interpreter shows around a program: the command line typed at its
// prompt before the program starts, and the prompt again once the program has ended.
#include <string_view>

namespace pc {

class Machine;

inline constexpr std::string_view kShellPrompt = "C:\\VOK>";

// The screen as it stands when the program's name has just been typed at the prompt and
// Enter pressed: the prompt and the command on the top row, the cursor at the start of the
// next, in the default colours. Always the same (no dates, no times).
void type_command(Machine& m, std::string_view command);

// The prompt that follows the program's end, where DOS prints it: at the cursor when that
// stands at the start of a row, else at the start of the next row.
void show_prompt(Machine& m);

} // namespace pc
