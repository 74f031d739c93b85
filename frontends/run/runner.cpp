// One run from the command line: options, front end, machine, program, dumps, exit code.
#include "frontends/run/runner.hpp"

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "frontends/run/options.hpp"
#include "frontends/run/run_host.hpp"
#include "pc/machine.hpp"
#include "pc/pc.hpp"
#include "pc/shell.hpp"

namespace frontends {
namespace {

constexpr std::int64_t kHeadlessDefaultMaxMs = 600'000;

void complain(const ProgramSpec& program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program.name.c_str(), message.c_str());
}

struct Outcome {
    int exit_code = 0;
    std::string message;  // for standard error, after the front end has closed
};

Outcome run_program(const ProgramSpec& program) {
    try {
        if (program.main) program.main();
        return {0, {}};
    } catch (const pc::Terminated& t) {
        return {t.exit_code, {}};
    } catch (const RunStopped& s) {
        return {s.exit_code, s.exit_code != 0 ? s.reason : std::string{}};
    } catch (const StartupError& e) {
        return {e.exit_code, e.message};
    } catch (const std::exception& e) {
        return {kExitSoftware, std::string("stopped by an internal error: ") + e.what()};
    }
}

// Runs a step before the run; a refusal becomes its message on standard error and the exit
// code to end with.
template <class Step>
std::optional<int> before_the_run(const ProgramSpec& program, Step step) {
    try {
        step();
        return std::nullopt;
    } catch (const UsageError& e) {
        complain(program, e.message);
        return kExitUsage;
    } catch (const StartupError& e) {
        complain(program, e.message);
        return e.exit_code;
    }
}

} // namespace

int run_with(int argc, char** argv, const ProgramSpec& program, const FrontendMaker& make) {
    // A write past a file-size limit, or into a pipe nobody reads any more, fails with an
    // error that the program handles on its own way out instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    RunOptions options;
    if (const auto refused = before_the_run(program, [&] { options = parse_options(args, program); }))
        return *refused;
    if (options.help || options.version) {
        std::fputs((options.help ? usage_text(program) : version_text(program)).c_str(), stdout);
        return 0;
    }
    if (const auto refused = before_the_run(program, [&] { check_dump_paths(options); })) return *refused;

    std::unique_ptr<Frontend> frontend;
    pc::Machine machine;
    pc::Machine::Binding binding(machine);
    // The PC stands at the DOS prompt on which the program's name has just been typed.
    pc::type_command(machine, program.name);
    if (const auto refused = before_the_run(program, [&] {
            if (program.prepare) program.prepare();
            frontend = make(options.frontend, frontend_config(options, program));
            frontend->open(machine);
        }))
        return *refused;

    std::optional<std::int64_t> max_ms = options.max_ms;
    if (!max_ms && !frontend->realtime()) max_ms = kHeadlessDefaultMaxMs;
    RunHost host(*frontend, options, max_ms, program.name);
    if (program.companion) host.set_companion(machine, program.companion());
    machine.set_host(&host);
    Outcome outcome = run_program(program);
    machine.set_host(nullptr);
    const RunStatus status{outcome.exit_code, host.stopped_by_max() ? "max-ms" : "exit"};
    host.write_dumps(machine, status, true);
    host.set_companion(machine, nullptr);
    const std::int64_t ended_ms = machine.now_ns() / 1'000'000;
    const std::string note = program.closing_note ? program.closing_note(outcome.exit_code) : std::string();
    // A window with a note to show goes to the note at once.
    if (!host.stopped_by_max() && note.empty()) frontend->linger(machine, outcome.exit_code);
    frontend->close(machine, outcome.exit_code);

    const std::vector<std::string> recording_errors =
        host.finish_recordings([&](const std::string& line) { complain(program, line); });
    if (!outcome.message.empty()) complain(program, outcome.message);
    if (!note.empty()) {
        complain(program, note);
        frontend->notify(program.name + ": " + note);
    }
    for (const DumpRequest* d : host.unreached())
        complain(program, d->path + " not written: the run ended at " + std::to_string(ended_ms) + " ms, before " +
                           std::to_string(*d->at_ms) + " ms");
    for (const std::string& e : host.errors()) complain(program, "cannot write " + e);
    for (const std::string& e : recording_errors) complain(program, e);
    return host.errors().empty() && recording_errors.empty() ? outcome.exit_code : kExitIo;
}

} // namespace frontends
