// The terminal front end with a still picture and a companion's status lines, for the
// terminal tests.
//   terminal_status_host text|graphics CONTROL
// Text: 25 rows of letters, white on blue, the last one reading "LAST ROW". Graphics:
// mode 13h, the top half blue and the bottom half green. Whenever the file CONTROL changes,
// its first line becomes the title line and its second the screen line; a file that reads
// "quit" ends the run.
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "frontends/factory.hpp"
#include "pc/machine.hpp"
#include "pc/pc.hpp"

namespace {

std::string read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void draw(bool graphics) {
    pc::Regs r;
    r.ax = graphics ? 0x0013 : 0x0003;
    pc::int10(r);
    if (graphics) {
        std::memset(pc::mem(0xA000, 0), 1, 32000);
        std::memset(pc::mem(0xA000, 32000), 2, 32000);
        return;
    }
    r.ax = 0x0100;
    r.cx = 0x2000;  // no cursor
    pc::int10(r);
    for (int row = 0; row < 25; ++row) {
        const std::string text = row == 24 ? "LAST ROW" : std::string(60, static_cast<char>('A' + row));
        for (int col = 0; col < 80; ++col) {
            std::uint8_t* cell = pc::mem(0xB800, static_cast<std::uint16_t>((row * 80 + col) * 2));
            cell[0] = static_cast<std::uint8_t>(col < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(col)] : ' ');
            cell[1] = 0x1F;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: terminal_status_host text|graphics CONTROL\n";
        return 2;
    }
    pc::Machine m;
    pc::Machine::Binding bind(m);
    m.reset();
    draw(std::strcmp(argv[1], "graphics") == 0);

    frontends::FrontendConfig config;
    config.program_name = "statushost";
    config.close_action = frontends::CloseAction::ExitZero;
    std::unique_ptr<frontends::Frontend> frontend;
    int code = 0;
    try {
        frontend = frontends::make_terminal(config);
        frontend->open(m);
        std::string control = read_all(argv[2]);
        for (;;) {
            const std::int64_t t = m.next_retrace_ns();
            frontend->sleep_until(m, t);
            m.advance_to(t);
            frontend->present(m);
            frontend->pump(m);
            const std::string now = read_all(argv[2]);
            if (now == control) continue;
            control = now;
            if (control.rfind("quit", 0) == 0) break;
            std::istringstream lines(control);
            frontends::StatusLines status;
            std::getline(lines, status.title);
            std::getline(lines, status.screen);
            frontend->show_status(status);
        }
    } catch (const frontends::StartupError& e) {
        std::cerr << "terminal_status_host: " << e.message << '\n';
        return e.exit_code;
    } catch (const frontends::RunStopped& s) {
        code = s.exit_code;
    }
    frontend->close(m, code);
    return code;
}
