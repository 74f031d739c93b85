/*
 * Drives a private tmux server for whole-program tests. Each session gets its own socket in the
 * temp directory, and every call goes through tmux(), which runs the command with popen and
 * returns what it prints. Keys go in with send-keys and the screen comes back with capture-pane.
 * The constructor starts a detached bash pane and waits up to five seconds for its prompt. The
 * destructor kills the server and removes the socket. The cursor, pid, tty and title queries read
 * tmux format variables through display -p.
 */
#include "frontends/terminal/tests/tmux_session.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace frontends::term::testing {

std::string run_command(const std::string& cmd, int* status) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    // If popen fails, the result is an empty string and *status is left as it was.
    if (p == nullptr) return out;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = ::pclose(p);
    // A command that did not exit normally, such as one killed by a signal, reports -1 instead of
    // an exit code.
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

std::string shell_quote(const std::string& s) {
    std::string q = "'";
    // Each single quote becomes '\'', which closes the quoting, adds an escaped quote and reopens
    // it, so it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool tmux_available() {
    int status = -1;
    run_command("tmux -V >/dev/null 2>&1", &status);
    return status == 0;
}

TmuxSession::TmuxSession(int cols, int rows, const fs::path& cwd) {
    // The pid and the counter together keep sockets apart for several sessions in one process and
    // for test processes running side by side.
    static int counter = 0;
    socket_ = (fs::temp_directory_path() / ("vokterm-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                  .string();
    // A plain shell with a short prompt, no user configuration of tmux or bash.
    tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -c " +
         shell_quote(cwd.string()) + " " + shell_quote("env PS1='$ ' bash --norc --noprofile"));
    // The prompt is "$ "; capture-pane drops the space at the end of a row.
    wait_for([this] { return capture().find("$") != std::string::npos; }, 5000);
}

TmuxSession::~TmuxSession() {
    tmux("kill-server");
    std::error_code ec;
    fs::remove(socket_, ec);  // a killed server leaves its socket behind
}

std::string TmuxSession::tmux(const std::string& args) {
    // Standard error is thrown away, so a failing tmux command just gives empty output.
    return run_command("tmux -S " + shell_quote(socket_) + " " + args + " 2>/dev/null");
}

void TmuxSession::type(const std::string& text) { tmux("send-keys -l -- " + shell_quote(text)); }
void TmuxSession::keys(const std::string& names) { tmux("send-keys " + names); }

std::string TmuxSession::capture(bool escapes) { return tmux(std::string("capture-pane -p") + (escapes ? " -e" : "")); }

std::string TmuxSession::row(int r) {
    std::istringstream in(capture());
    std::string line;
    // Asking for a row past the last captured line gives an empty string.
    for (int i = 0; std::getline(in, line); ++i)
        if (i == r) return line;
    return {};
}

// The leading "0" keeps stoi from throwing on empty output, and "015\n" still parses as 15.
int TmuxSession::cursor_row() { return std::stoi("0" + tmux("display -p '#{cursor_y}'")); }
int TmuxSession::cursor_col() { return std::stoi("0" + tmux("display -p '#{cursor_x}'")); }
int TmuxSession::shell_pid() { return std::stoi("0" + tmux("display -p '#{pane_pid}'")); }

std::string TmuxSession::pane_tty() {
    std::string tty = tmux("display -p '#{pane_tty}'");
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    // Drops the "/dev/" prefix, so "/dev/pts/3" becomes "pts/3".
    return tty.rfind("/dev/", 0) == 0 ? tty.substr(5) : tty;
}

std::string TmuxSession::pane_title() {
    std::string title = tmux("display -p '#{pane_title}'");
    while (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
}

void TmuxSession::resize(int cols, int rows) {
    tmux("resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

bool TmuxSession::wait_for(const std::function<bool()>& pred, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A last check after the deadline still counts a condition that came true during the final 50
    // ms sleep.
    return pred();
}

bool TmuxSession::wait_for_text(const std::string& text, int timeout_ms) {
    return wait_for([&] { return capture().find(text) != std::string::npos; }, timeout_ms);
}

} // namespace frontends::term::testing
