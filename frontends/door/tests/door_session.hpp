#pragma once
// Runs the real vokapp as a door in a directory of its own and plays the caller: over a
// socket pair whose end the program inherits through a DOOR32.SYS (telnet), or over a
// pseudo-terminal on its standard input and output. The caller's bytes are sent step by
// step; everything the door sends is collected until it closes the connection.
#include <filesystem>
#include <string>
#include <vector>

namespace frontends::door::testing {

enum class Link { Socket, Pty };

struct CallerStep {
    std::string bytes;
    int wait_ms = 0;  // before these bytes
};

struct Session {
    int exit_code = -1;
    int signal = 0;
    std::string received;  // telnet commands taken out
    std::string telnet;    // the telnet commands the door sent
    std::string stderr_text;
};

struct Call {
    Link link = Link::Socket;
    std::vector<CallerStep> steps;
    bool answer_bright = true;            // answer CSI < c with "bright backgrounds"
    bool hang_up_after_steps = false;     // close the connection after the last step
    int hang_up_wait_ms = 0;
    std::vector<std::string> args;        // after --frontend=door (and --dropfile)
    int timeout_s = 60;
};

Session call(const std::filesystem::path& dir, const Call& c);

// The telnet stream with commands taken out (IAC IAC is FFh).
std::string without_telnet(const std::string& s, std::string* commands = nullptr);

} // namespace frontends::door::testing
