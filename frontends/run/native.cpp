// The native front ends: the window, the terminal, the BBS door and headless runs.
#include <unistd.h>

#include "frontends/factory.hpp"
#include "frontends/run/runner.hpp"

namespace frontends {

int run(int argc, char** argv, const ProgramSpec& program) {
    return run_with(argc, argv, program, [](FrontendChoice choice, const FrontendConfig& config) {
        if (choice == FrontendChoice::Auto)
            choice = resolve_auto(sdl_display_available(), isatty(STDOUT_FILENO) == 1);
        switch (choice) {
        case FrontendChoice::Sdl: return make_sdl(config);
        case FrontendChoice::Terminal: return make_terminal(config);
        case FrontendChoice::Door: return make_door(config);
        case FrontendChoice::Headless:
        case FrontendChoice::Auto: break;
        }
        return make_headless(config);
    });
}

} // namespace frontends
