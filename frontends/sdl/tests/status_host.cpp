// A window with a still mode 13h picture (colour 1, blue, with a green band at the top) and
// a companion's status lines, for the window tests.
//   sdl_status_host TITLE SCREEN
// When a file named "clear" appears in the working directory the lines are cleared;
// closing the window ends the run.
#include <cstring>
#include <filesystem>
#include <iostream>

#include "frontends/factory.hpp"
#include "pc/machine.hpp"
#include "pc/pc.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: sdl_status_host TITLE SCREEN\n";
        return 2;
    }
    pc::Machine m;
    pc::Machine::Binding bind(m);
    m.reset();
    pc::Regs r;
    r.ax = 0x0013;
    pc::int10(r);
    std::memset(pc::mem(0xA000, 0), 1, 64000);
    std::memset(pc::mem(0xA000, 0), 2, 320 * 20);

    frontends::FrontendConfig config;
    config.program_name = "statushost";
    config.close_action = frontends::CloseAction::ExitZero;
    std::unique_ptr<frontends::Frontend> frontend;
    int code = 0;
    try {
        frontend = frontends::make_sdl(config);
        frontend->open(m);
        frontend->show_status({argv[1], argv[2]});
        bool cleared = false;
        for (;;) {
            const std::int64_t t = m.next_retrace_ns();
            frontend->sleep_until(m, t);
            m.advance_to(t);
            frontend->present(m);
            frontend->pump(m);
            if (!cleared && std::filesystem::exists("clear")) {
                frontend->show_status({});
                cleared = true;
            }
        }
    } catch (const frontends::StartupError& e) {
        std::cerr << "sdl_status_host: " << e.message << '\n';
        return e.exit_code;
    } catch (const frontends::RunStopped& s) {
        code = s.exit_code;
    }
    frontend->close(m, code);
    return code;
}
