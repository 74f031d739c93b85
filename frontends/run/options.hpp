#pragma once
// The command line shared by both programs: front end choice, key script, dumps.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/run/keyscript.hpp"
#include "frontends/contract.hpp"
#include "frontends/frontend.hpp"
#include "record/encoder.hpp"

namespace frontends {

enum class FrontendChoice { Auto, Sdl, Terminal, Headless, Door };

enum class DumpKind { Screen, State, Screenshot };

struct DumpRequest {
    DumpKind kind = DumpKind::Screen;
    std::string path;
    std::optional<std::int64_t> at_ms;  // none: when the run ends
};

struct RecordRequest {
    std::string path;
    record::Format format = record::Format::Mp4;
};

struct RunOptions {
    FrontendChoice frontend = FrontendChoice::Auto;
    std::vector<ScriptStep> keys;
    std::optional<std::int64_t> max_ms;  // none: the front end's default
    std::optional<std::int64_t> start_at_ms;  // run this much unseen at full speed first
    std::vector<DumpRequest> dumps;
    std::vector<RecordRequest> records;
    int record_width = 1280;  // videos; 4:3
    int record_height = 960;
    std::string scale_mode = "aspect";
    bool exit_at_end = false;
    std::string dropfile;  // the door's DOOR32.SYS
    std::optional<int> idle_minutes;  // the door's limit for a caller who types nothing
    bool help = false;
    bool version = false;
};

// A bad command line: one line for standard error.
struct UsageError {
    std::string message;
};

// Reads argv[1..]; program options go to program.option. Throws UsageError, or the
// StartupError that a program option throws.
RunOptions parse_options(const std::vector<std::string_view>& args, const ProgramSpec& program);

// Whether the BBS door can serve the program: a text-mode program, not one that draws in
// VGA graphics, which a BBS terminal cannot show.
bool door_serves(const ProgramSpec& program);

// What the chosen front end is told of the program and the options.
FrontendConfig frontend_config(const RunOptions& options, const ProgramSpec& program);

// Checks that every dump and recording path can be written (its directory exists and is
// writable, and the path is not a directory or a read-only file). Throws UsageError.
void check_dump_paths(const RunOptions& options);

// The front end that --frontend=auto picks here; throws UsageError when none fits.
FrontendChoice resolve_auto(bool display_available, bool stdout_is_terminal);

// --help: the options, the program's keys, the window's keys and the exit codes.
std::string usage_text(const ProgramSpec& program);
// --version: "NAME VERSION".
std::string version_text(const ProgramSpec& program);

} // namespace frontends
