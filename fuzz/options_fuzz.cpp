// The command line of both programs: the input is split into arguments at NUL and line
// breaks. Every command line is either read or refused with one line; a read one holds only
// values that the options allow.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/frontend.hpp"
#include "frontends/run/options.hpp"
#include "fuzz/fuzz_check.hpp"

namespace {

// vgaintro's own option, --image=DIR.
frontends::ProgramSpec program() {
    frontends::ProgramSpec p;
    p.name = "vgaintro";
    // Claims only the name "image" and returns false for every other name; an empty value throws
    // StartupError with code 64, which the target catches below.
    p.option = [](std::string_view name, std::string_view value) {
        if (name != "image") return false;
        if (value.empty()) throw frontends::StartupError{64, "--image needs a directory"};
        return true;
    };
    p.help = "  --image=DIR        play the data image in DIR\n";
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so the spec and its callback are built once per process, not once per input.
    static const frontends::ProgramSpec described = program();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> args;
    std::size_t start = 0;
    // Runs to i == size, so the last piece is closed without a separator; empty pieces between
    // separators stay as empty arguments, but a trailing one does not: "a\0\0b" gives "a", "",
    // "b", while "a\n" gives only "a" and empty input gives no arguments.
    for (std::size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '\0' || input[i] == '\n') {
            if (i > start || i < input.size()) args.push_back(input.substr(start, i - start));
            start = i + 1;
        }
    }

    frontends::RunOptions o;
    try {
        o = frontends::parse_options(args, described);
    } catch (const frontends::UsageError& e) {
        fuzz::require_one_line(e.message, "parse_options");
        return 0;
    } catch (const frontends::StartupError& e) {
        fuzz::require_one_line(e.message, "--image");
        return 0;
    }
    fuzz::require(o.scale_mode == "aspect" || o.scale_mode == "integer" || o.scale_mode == "stretch",
                  "--scale is one of its three modes");
    fuzz::require(!o.max_ms || (*o.max_ms >= 0 && *o.max_ms <= 1'000'000'000'000), "--max-ms lies in 0..1e12");
    for (const auto& d : o.dumps) {
        fuzz::require(!d.path.empty(), "a dump has a file name");
        fuzz::require(!d.at_ms || (*d.at_ms >= 0 && *d.at_ms <= 1'000'000'000'000), "a dump time lies in 0..1e12");
    }
    // A key step must either wait or carry a keystroke.
    for (const auto& step : o.keys) fuzz::require(step.wait_ms > 0 || !step.stroke.bytes.empty(), "no empty key steps");
    // The help text is checked for every input, whatever the arguments were.
    fuzz::require(!frontends::usage_text(described).empty(), "--help has a text");
    return 0;
}
