#pragma once
// The command line shared by both programs (front end choice, key scripts, dumps), and the
// run itself: machine power-on, the program, its end, the dumps, the exit code.
#include <functional>
#include <string>
#include <string_view>

#include "frontends/frontend.hpp"

namespace frontends {

// Exit codes of the runner itself.
inline constexpr int kExitUsage = 64;     // bad option, bad key script, unwritable dump path
inline constexpr int kExitMaxMs = 124;    // headless run ended by --max-ms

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
    // Extra lines for --help.
    std::string help;
};

// Parses argv, runs the program, returns the process exit code.
int run(int argc, char** argv, const ProgramSpec& program);

// Thrown from a yield point to end the run where it stands (no exit procedure runs).
struct RunStopped {
    int exit_code;
    std::string reason;
};

} // namespace frontends
