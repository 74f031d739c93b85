#pragma once
// What a program, the runner and the front ends agree on: the description of a program, what
// closing its window or terminal means, how a run is stopped, and the exit codes of the
// runner itself (from sysexits where one fits).
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace frontends {

class Companion;  // frontends/companion.hpp

inline constexpr int kExitUsage = 64;      // bad option, key script or dump path; terminal too small
inline constexpr int kExitNoDisplay = 69;  // the window was asked for and no display answers
inline constexpr int kExitSoftware = 70;   // the run failed inside
inline constexpr int kExitIo = 74;         // a dump could not be written
inline constexpr int kExitMaxMs = 124;     // --max-ms ended the run

// What the window or terminal does when the person ends it (closes the window, the terminal
// goes away, SIGTERM).
enum class CloseAction {
    CtrlBreak,  // the program sees Ctrl-Break and stops through its own exit path
    ExitZero,   // the run ends at once with exit code 0
};

struct ProgramSpec {
    std::string name;  // "vgaintro", "vokapp": messages and window title
    CloseAction close_action = CloseAction::CtrlBreak;
    // A program's own option (--name=value). name comes without the dashes ("image"), value
    // is empty for a bare --name. Returns false when the name is not its own; throws
    // StartupError for a bad value.
    std::function<bool(std::string_view name, std::string_view value)> option;
    // After the options, before the machine starts: may throw StartupError.
    std::function<void()> prepare;
    // The DOS program. It ends through int 21h AH=4Ch (pc::Terminated); returning is
    // taken as exit code 0.
    std::function<void()> main;
    // A line for the person who ran the program, once the run is over and the screen is
    // given back (why the answers could not be saved, say); empty for none.
    std::function<std::string(int exit_code)> closing_note;
    // Someone beside the program for this run (made by prepare), or none.
    std::function<Companion*()> companion;
    // Extra lines for --help: the program's own options.
    std::string help;
    // For --help: the program's keys and its own exit codes, each a name and what it does.
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::pair<std::string, std::string>> exit_codes;
};

// Thrown before the run starts (bad option, terminal too small, no display, unwritable path).
struct StartupError {
    int exit_code;
    std::string message;
};

// Thrown from a yield point to end the run where it stands (no exit procedure runs).
struct RunStopped {
    int exit_code;
    std::string reason;  // for standard error, when exit_code is not 0
};

} // namespace frontends
