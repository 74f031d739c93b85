// Command-line parsing. Every option has the form --name or --name=value and may repeat;
// the last --frontend, --keys, --max-ms and --scale win, dumps add up.
#include "frontends/run/options.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace frontends {
namespace {

// 10^12 ms is 10^18 ns, which is below the 64-bit limit of about 9.22 x 10^18, so any accepted
// millisecond count can be turned into nanoseconds without overflow.
constexpr std::int64_t kMaxMsLimit = 1'000'000'000'000;  // ns must fit in 64 bits
// One day; --idle accepts 1 to 1440 minutes.
constexpr std::int64_t kMaxIdleMinutes = 24 * 60;

// Accepts only a string made wholly of decimal digits. A leading '+', a space or a trailing unit
// stops from_chars early or makes it fail, and a minus sign is caught by v < 0. Values that
// overflow int64 come back as result_out_of_range. The same parser also reads minutes and pixel
// sizes.
std::optional<std::int64_t> parse_ms(std::string_view s) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || v < 0 || v > kMaxMsLimit)
        return std::nullopt;
    return v;
}

DumpRequest parse_dump(DumpKind kind, std::string_view option, std::string_view value) {
    DumpRequest d{kind, std::string(value), std::nullopt};
    const std::size_t at = value.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view when = value.substr(at + 1);
        // A suffix that does not start with a digit is part of the file name.
        if (when.empty() || (when[0] >= '0' && when[0] <= '9')) {
            d.at_ms = parse_ms(when);
            if (!d.at_ms)
                throw UsageError{"--" + std::string(option) + ": '" + std::string(when) +
                                 "' after '@' is not a time in ms"};
            // The path is cut at '@' only when the suffix was taken as a time; otherwise it stays
            // the whole value.
            d.path = std::string(value.substr(0, at));
        }
    }
    // This catches "--dump-state=" as well as a value such as "@500" that has nothing before the
    // '@'.
    if (d.path.empty()) throw UsageError{"--" + std::string(option) + " needs a file name"};
    if (kind == DumpKind::Screenshot) {
        // A screenshot is a PNG, named so: x.png@abc or x.jpg is a mistake, not a name. A
        // device or a pipe (/dev/stdout) has no extension to name a format and takes it as is.
        std::string lower = d.path;
        // The cast to unsigned char keeps std::tolower defined for bytes above 127.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        std::error_code ec;
        // The error_code overload does not throw, so a file that does not exist yet simply counts
        // as no device.
        const auto type = std::filesystem::status(d.path, ec).type();
        const bool device = type == std::filesystem::file_type::character || type == std::filesystem::file_type::block ||
                            type == std::filesystem::file_type::fifo;
        // The size check of 5 needs at least one character before ".png", so a bare ".png" is
        // refused.
        if (!device && (lower.size() < 5 || lower.compare(lower.size() - 4, 4, ".png") != 0)) {
            // When the '@' suffix was kept inside the name, as in "x.png@abc", the name no longer
            // ends in .png. The suffix is then reported as a bad time, since that is the likelier
            // error.
            if (at != std::string_view::npos && !d.at_ms)
                throw UsageError{"--screenshot: '" + std::string(value.substr(at + 1)) +
                                 "' after '@' is not a time in ms"};
            throw UsageError{"--screenshot: " + d.path + ": a screenshot is a PNG file; its name must end in .png"};
        }
    }
    return d;
}

void need_value(std::string_view name, bool has_value, std::string_view form) {
    if (!has_value) throw UsageError{"--" + std::string(name) + " needs a value (--" +
                                     std::string(name) + "=" + std::string(form) + ")"};
}

} // namespace

// Options are taken one by one in order, and a later value overwrites an earlier one. The checks
// that combine options run only after the loop, so their order on the command line does not
// matter.
RunOptions parse_options(const std::vector<std::string_view>& args, const ProgramSpec& program) {
    RunOptions o;
    for (const std::string_view arg : args) {
        // "-h" is the only argument without the "--" prefix that is accepted. A bare "--" is
        // refused because it is shorter than 3 characters.
        if (arg != "-h" && (arg.size() < 3 || arg.substr(0, 2) != "--"))
            throw UsageError{"unexpected argument '" + std::string(arg) + "' (see --help)"};
        // The value starts after the first '=', so it may contain more '=' signs: "--keys=a=b"
        // gives the value "a=b".
        const std::size_t eq = arg.find('=');
        const bool has_value = eq != std::string_view::npos;
        // For any argument that reaches this point, an '=' can only sit at index 2 or later, so eq
        // - 2 cannot wrap around.
        const std::string_view name = arg.substr(2, has_value ? eq - 2 : std::string_view::npos);
        const std::string_view value = has_value ? arg.substr(eq + 1) : std::string_view{};

        if (arg == "-h") {
            o.help = true;
            continue;
        }
        // These flags take no value, so "--help=1" is an error rather than being ignored.
        if (name == "help" || name == "headless" || name == "exit-at-end" || name == "version") {
            if (has_value) throw UsageError{"--" + std::string(name) + " takes no value"};
            if (name == "help") o.help = true;
            else if (name == "exit-at-end") o.exit_at_end = true;
            else if (name == "version") o.version = true;
            else o.frontend = FrontendChoice::Headless;
        } else if (name == "frontend") {
            need_value(name, has_value, "auto|sdl|terminal|headless|door");
            if (value == "auto") o.frontend = FrontendChoice::Auto;
            else if (value == "sdl") o.frontend = FrontendChoice::Sdl;
            else if (value == "terminal") o.frontend = FrontendChoice::Terminal;
            else if (value == "headless") o.frontend = FrontendChoice::Headless;
            else if (value == "door") o.frontend = FrontendChoice::Door;
            else throw UsageError{"--frontend: unknown front end '" + std::string(value) +
                                  "' (auto, sdl, terminal, headless or door)"};
        } else if (name == "keys") {
            need_value(name, has_value, "SCRIPT");
            try {
                // Each --keys replaces the script before it. The error position counts from the
                // start of the value, not from the start of the argument.
                o.keys = parse_key_script(value);
            } catch (const KeyScriptError& e) {
                throw UsageError{"--keys: at character " + std::to_string(e.position) + ": " +
                                 e.message};
            }
        } else if (name == "max-ms") {
            need_value(name, has_value, "N");
            // 0 is accepted.
            o.max_ms = parse_ms(value);
            if (!o.max_ms)
                throw UsageError{"--max-ms: '" + std::string(value) +
                                 "' is not a whole number of milliseconds"};
        } else if (name == "start-at") {
            need_value(name, has_value, "MS");
            o.start_at_ms = parse_ms(value);
            if (!o.start_at_ms)
                throw UsageError{"--start-at: '" + std::string(value) + "' is not a whole number of milliseconds"};
        } else if (name == "dropfile") {
            need_value(name, has_value, "PATH");
            // "--dropfile=" passes need_value because it has an '=', so an empty value needs this
            // check of its own.
            if (value.empty()) throw UsageError{"--dropfile needs a file name"};
            o.dropfile = std::string(value);
        } else if (name == "idle") {
            need_value(name, has_value, "MIN");
            // parse_ms first caps the value at 10^12, so the int cast below always gets a value
            // from 1 to 1440.
            const auto minutes = parse_ms(value);
            if (!minutes || *minutes < 1 || *minutes > kMaxIdleMinutes)
                throw UsageError{"--idle: '" + std::string(value) + "' is not a whole number of minutes from 1 to " +
                                 std::to_string(kMaxIdleMinutes)};
            o.idle_minutes = static_cast<int>(*minutes);
        } else if (name == "scale") {
            need_value(name, has_value, "aspect|integer|stretch");
            if (value != "aspect" && value != "integer" && value != "stretch")
                throw UsageError{"--scale: unknown mode '" + std::string(value) +
                                 "' (aspect, integer or stretch)"};
            o.scale_mode = std::string(value);
        } else if (name == "dump-screen" || name == "dump-state" || name == "screenshot") {
            need_value(name, has_value, "PATH[@MS]");
            const DumpKind kind = name == "dump-screen" ? DumpKind::Screen
                                  : name == "dump-state" ? DumpKind::State
                                                         : DumpKind::Screenshot;
            o.dumps.push_back(parse_dump(kind, name, value));
        } else if (name == "record") {
            need_value(name, has_value, "PATH");
            // When format_of does not recognise the extension, the request is refused before any
            // file is opened.
            RecordRequest r{std::string(value), record::Format::Mp4};
            if (!record::format_of(r.path, r.format))
                throw UsageError{"--record: " + r.path +
                                 ": the extension names no format (.mp4, .webm, .gif, .apng or .png)"};
            o.records.push_back(std::move(r));
        } else if (name == "record-size") {
            need_value(name, has_value, "WxH");
            o.record_width = 0;
            o.record_height = 0;
            // The first 'x' splits the value. In "1280x960", 960 * 4 equals 1280 * 3, so it
            // passes. Because W is a multiple of 4, H = 3W/4 is a whole number, and W from 160 to
            // 7680 puts H between 120 and 5760. parse_ms caps both sides at 10^12, so the products
            // cannot overflow.
            const auto x = value.find('x');
            const auto w = x == std::string_view::npos ? std::nullopt : parse_ms(value.substr(0, x));
            const auto h = x == std::string_view::npos ? std::nullopt : parse_ms(value.substr(x + 1));
            // Even sizes for 4:2:0 video; 4:3 as the VGA monitor shows every mode.
            if (!w || !h || *w < 160 || *w > 7680 || *w % 4 != 0 || *h * 4 != *w * 3)
                throw UsageError{"--record-size: '" + std::string(value) +
                                 "' is no 4:3 size WxH from 160x120 to 7680x5760 with W a multiple of 4"};
            o.record_width = static_cast<int>(*w);
            o.record_height = static_cast<int>(*h);
        } else if (!program.option || !program.option(name, value)) {
            throw UsageError{"unknown option --" + std::string(name) + " (see --help)"};
        }
    }
    // This is checked after the loop so that only the last --frontend counts.
    if (o.frontend == FrontendChoice::Door && !door_serves(program))
        throw UsageError{"--frontend=door: " + program.name +
                         " draws in VGA graphics, which a BBS terminal cannot show; the door is for vokapp"};
    // When both options are given, the message names --dropfile.
    if (o.frontend != FrontendChoice::Door && (!o.dropfile.empty() || o.idle_minutes))
        throw UsageError{std::string(o.dropfile.empty() ? "--idle" : "--dropfile") + " goes with --frontend=door"};
    return o;
}

bool door_serves(const ProgramSpec& program) { return program.name != "vgaintro"; }

// Keys, max-ms, dumps and recordings are not passed on here. idle_minutes is copied only when it
// was given, so the config's own default stays otherwise.
FrontendConfig frontend_config(const RunOptions& options, const ProgramSpec& program) {
    FrontendConfig config;
    config.program_name = program.name;
    config.close_action = program.close_action;
    config.scale_mode = options.scale_mode;
    config.exit_at_end = options.exit_at_end;
    config.dropfile = options.dropfile;
    if (options.idle_minutes) config.idle_minutes = *options.idle_minutes;
    return config;
}

// Recording paths are checked together with dump paths. Every error_code overload here swallows
// its error, so an unreadable directory reads as "no directory".
void check_dump_paths(const RunOptions& options) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    for (const DumpRequest& d : options.dumps) paths.push_back(d.path);
    for (const RecordRequest& r : options.records) paths.push_back(r.path);
    for (const std::string& name : paths) {
        const fs::path path(name);
        std::error_code ec;
        // A bare name such as "x.png" has no parent, so it is checked against the current
        // directory.
        const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
        if (!fs::is_directory(dir, ec))
            throw UsageError{"cannot write " + name + ": no directory " + dir.string()};
        if (fs::is_directory(path, ec))
            throw UsageError{"cannot write " + name + ": it is a directory"};
        const bool exists = fs::exists(path, ec);
        // A file that exists must be writable itself, such as a device like /dev/stdout. A new
        // file needs write and search permission on its directory.
        if (exists ? access(name.c_str(), W_OK) != 0 : access(dir.c_str(), W_OK | X_OK) != 0)
            throw UsageError{"cannot write " + name + ": permission denied"};
    }
}

// A display wins over a terminal. With neither, there is no choice left to make silently, so the
// user must pick one.
FrontendChoice resolve_auto(bool display_available, bool stdout_is_terminal) {
    if (display_available) return FrontendChoice::Sdl;
    if (stdout_is_terminal) return FrontendChoice::Terminal;
    throw UsageError{"no display and standard output is not a terminal: "
                     "choose a front end, e.g. --headless"};
}

std::string usage_text(const ProgramSpec& program) {
    using Rows = std::vector<std::pair<std::string, std::string>>;
    // Rows of two columns; the second starts at the same place in every row of a section
    // and wraps under itself.
    const auto section = [](const std::string& title, const Rows& rows, std::size_t width) {
        std::string s = "\n" + title + ":\n";
        for (const auto& [name, what] : rows) {
            std::string line = "  " + name;
            // With a width of 20, "Ctrl+Shift+F5" (13 characters) gets 20 - 2 - 13 = 5 spaces of
            // padding. A name of 18 or more characters puts its text on the next line, indented to
            // column 20.
            line += name.size() + 2 >= width ? "\n" + std::string(width, ' ') : std::string(width - 2 - name.size(), ' ');
            s += line + what + "\n";
        }
        return s;
    };
    std::string s = "usage: " + program.name + " [options]\n";
    // The door lines in the option list and the --dropfile and --idle lines appear only for
    // programs the door serves.
    const bool door = door_serves(program);
    s += "\nOptions:\n";
    s += door ? "  --frontend=auto|sdl|terminal|headless|door\n"
                "                                 where the run is shown (auto: a window when a\n"
                "                                 display is reachable, else the terminal; door:\n"
                "                                 a BBS caller in ANSI-BBS on standard I/O or the\n"
                "                                 drop file's socket)\n"
              : "  --frontend=auto|sdl|terminal|headless\n"
                "                                 where the run is shown (auto: a window when a\n"
                "                                 display is reachable, else the terminal)\n";
    s += "  --headless                     no window, no terminal, virtual clock\n"
        "  --keys=SCRIPT                  type keys: text, {Enter} {Tab} {S-Tab} {Esc}\n"
        "                                 {Backspace} {Up} {Down} {Left} {Right} {Home} {End}\n"
        "                                 {Ins} {Del} {PgUp} {PgDn} {F1}..{F12} {KP-} {KP+}\n"
        "                                 {Ctrl-Break} {Ctrl-C}, {wait:MS}, {{ and }} for braces\n"
        "  --max-ms=N                     end the run at N ms of virtual time (exit 124;\n"
        "                                 headless default 600000)\n"
        "  --start-at=MS                  run the first MS ms at full speed, unseen, then go\n"
        "                                 on in real time (key script times count from 0)\n"
        "  --dump-screen=PATH[@MS]        write the screen memory (text 4000 bytes, mode 13h\n"
        "                                 64000 bytes) at MS, else when the run ends\n"
        "  --dump-state=PATH[@MS]         write the machine state as JSON\n"
        "  --screenshot=PATH.png[@MS]     write what the monitor shows as a PNG\n"
        "  --record=PATH                  record every frame of the run: .mp4, .webm, .gif,\n"
        "                                 .apng or .png (APNG) by the extension\n"
        "  --record-size=WxH              the 4:3 size of recorded videos (1280x960)\n"
        "  --scale=aspect|integer|stretch how the window scales the picture\n"
        "  --exit-at-end                  close the window when the program ends (else it\n"
        "                                 shows the DOS prompt until a key is pressed)\n";
    if (door)
        s += "  --dropfile=PATH                door: the board's DOOR32.SYS (type 2: the telnet\n"
             "                                 socket it names; type 0: standard I/O)\n"
             "  --idle=MIN                     door: end when the caller types nothing for MIN\n"
             "                                 minutes (default 5; less when the drop file's\n"
             "                                 time left is less)\n";
    // The program's own option lines go in verbatim, with a newline added if they lack one.
    s += program.help;
    if (!program.help.empty() && program.help.back() != '\n') s += '\n';
    s += "  -h, --help                     this text\n"
         "  --version                      the version\n";
    constexpr std::size_t kWidth = 20;
    if (!program.keys.empty()) s += section("Keys", program.keys, kWidth);
    s += section("Keys of the window", {{"Alt+Enter", "fullscreen on and off"},
                                        {"Ctrl+F5", "screenshot: NAME-DATE-TIME.png and -window.png here"},
                                        {"Ctrl+Shift+F5", "start or stop a recording: NAME-DATE-TIME.mp4 here"},
                                        {"Alt+Pause", "pause, and go on"}},
                 kWidth);
    // The program's codes come first. stable_sort therefore keeps a program row ahead of a common
    // row with the same number. std::stoi needs every first column to begin with a number.
    Rows codes = program.exit_codes;
    const Rows common = {{"64", "a bad command line or key script; the terminal is too small"},
                         {"69", "a window was asked for and no display answers"},
                         {"70", "an internal error"},
                         {"74", "a dump or a recording could not be written"},
                         {"124", "--max-ms ended the run"}};
    codes.insert(codes.end(), common.begin(), common.end());
    std::stable_sort(codes.begin(), codes.end(),
                     [](const auto& a, const auto& b) { return std::stoi(a.first) < std::stoi(b.first); });
    s += section("Exit codes", codes, kWidth);
    return s;
}

std::string version_text(const ProgramSpec& program) { return program.name + " " + VOK_VERSION + "\n"; }

} // namespace frontends
