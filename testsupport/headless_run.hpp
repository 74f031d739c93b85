#pragma once
// Runs a program of this build headless, as the whole-program tests do: the screen and state
// dumps of the end of the run and standard error are read back from a side directory of
// their own, so the working directory holds only what the program itself makes there (and
// may be read-only).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/json_lite.hpp"

namespace testsupport {

// The build directory: VOK_BUILD_DIR (set by CTest), else the one this library was built in.
std::filesystem::path build_dir();
// A program of the build: program("vokapp") is BUILD/vokapp/vokapp.
std::filesystem::path program(const std::string& name);

struct HeadlessRun {
    std::filesystem::path exe{};
    std::filesystem::path dir{};            // working directory of the run
    std::vector<std::string> args{};        // after --headless (and --keys)
    std::optional<std::string> keys{};      // given as --keys=...
    // Caps the size of every file the run writes (RLIMIT_FSIZE): writes past it fail as on
    // a full disk. SIGXFSZ keeps its default action, so a program that does not ignore it
    // dies of it. Such a run writes no dumps of its own: they would fall under the cap too.
    std::optional<long long> file_size_limit{};
    std::vector<std::string> prefix{};      // runs the program, e.g. {"timeout", "20"}
};

struct RunResult {
    int exit_code = -1;                     // -1 when a signal ended the run
    int signal = 0;                         // that signal
    std::string stderr_text;
    std::vector<std::uint8_t> screen;       // the visible screen at the end; empty without a dump
    jsonlite::Value state;                  // the state at the end; null without a dump
};

// Throws std::runtime_error when the run cannot be started.
RunResult run_headless(const HeadlessRun& run);

// A state dump written by a run (--dump-state=PATH@MS).
jsonlite::Value read_state(const std::filesystem::path& p);

} // namespace testsupport
