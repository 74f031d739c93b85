// The browser build's entry: the page calls main with the program's name first ("vgaintro"
// or "vokapp") and then its options, as on a command line; --virtual runs the PC on the
// virtual clock, as headless runs do. The page learns the exit code through vokEnded.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontends/browser/browser_frontend.hpp"
#include "frontends/run/dumps.hpp"
#include "frontends/run/runner.hpp"
#include "frontends/sdl/scaling.hpp"
#include "vgaintro/program.hpp"
#include "vokapp/program.hpp"

EM_JS(void, vok_page_ended, (int code), { Module.vokEnded(code); });

int main(int argc, char** argv) {
    // The runtime starts with a umask of 777, which would make every file written here
    // unreadable to the page; a shell's usual one instead.
    ::umask(022);
    const std::string which = argc > 1 ? argv[1] : "";
    if (which != "vgaintro" && which != "vokapp") {
        std::fprintf(stderr, "vok: no program named '%s' (vgaintro or vokapp)\n", which.c_str());
        vok_page_ended(frontends::kExitUsage);
        return frontends::kExitUsage;
    }
    const frontends::ProgramSpec program = which == "vokapp" ? vokapp::program() : vgaintro::program();
    bool virtual_time = false;
    std::vector<char*> args{argv[1]};
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--virtual") == 0) virtual_time = true;
        else args.push_back(argv[i]);
    }
    const int code = frontends::run_with(static_cast<int>(args.size()), args.data(), program,
                                         [&](frontends::FrontendChoice, const frontends::FrontendConfig& config) {
                                             return frontends::make_browser(config, virtual_time);
                                         });
    vok_page_ended(code);
    return code;
}

// The machine as --dump-state shows it, while the run goes on (JSON, NUL-terminated); an
// empty string between runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vok_state() {
    static std::string json;
    const pc::Machine* m = frontends::browser_machine();
    json = m ? frontends::state_json(*m, frontends::RunStatus{}) : std::string();
    return json.c_str();
}

// The screen as --dump-screen writes it; *size gets its length (0 between runs).
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* vok_screen(int* size) {
    static std::vector<std::uint8_t> bytes;
    const pc::Machine* m = frontends::browser_machine();
    bytes = m ? frontends::screen_bytes(*m) : std::vector<std::uint8_t>{};
    *size = static_cast<int>(bytes.size());
    return bytes.data();
}

// Where the picture goes on a canvas of width x height, by the window's rules; mode 0
// aspect, 1 integer, 2 stretch. out: factor_x, factor_y, x, y, w, h.
extern "C" EMSCRIPTEN_KEEPALIVE void vok_scale(int mode, int source_w, int source_h, int width, int height, int* out) {
    using frontends::sdl::ScaleMode;
    const ScaleMode m = mode == 1 ? ScaleMode::Integer : mode == 2 ? ScaleMode::Stretch : ScaleMode::Aspect;
    const auto plan = frontends::sdl::plan_scale(m, source_w, source_h, width, height);
    const int values[6] = {plan.factor_x, plan.factor_y, plan.picture.x, plan.picture.y, plan.picture.w, plan.picture.h};
    std::memcpy(out, values, sizeof values);
}
