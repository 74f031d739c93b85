#pragma once
// A real terminal for whole-program tests: a tmux server of its own with one pane running
// a plain bash, keys typed with send-keys, the pane read back with capture-pane.
#include <filesystem>
#include <functional>
#include <string>

#include "testsupport/files.hpp"

namespace frontends::term::testing {

namespace fs = std::filesystem;

// Runs a shell command, returns its standard output (and the exit status in *status).
std::string run_command(const std::string& cmd, int* status = nullptr);
std::string shell_quote(const std::string& s);
using testsupport::read_file;
bool tmux_available();

class TmuxSession {
public:
    TmuxSession(int cols, int rows, const fs::path& cwd);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Typed as it stands.
    void type(const std::string& text);
    // tmux key names: Enter, Tab, BTab, BSpace, Up, Escape, C-c, KP- ...
    void keys(const std::string& names);
    // Types a command line and Enter.
    void command(const std::string& line) { type(line); keys("Enter"); }
    // The pane's text (escapes: with colour sequences), one line per row.
    std::string capture(bool escapes = false);
    std::string row(int r);  // 0-based, text only
    int cursor_row();
    int cursor_col();
    void resize(int cols, int rows);
    int shell_pid();
    std::string pane_tty();  // "pts/N"
    std::string pane_title();  // as the program set it (OSC 2)
    // Polls until pred holds; false after timeout_ms.
    bool wait_for(const std::function<bool()>& pred, int timeout_ms = 10000);
    bool wait_for_text(const std::string& text, int timeout_ms = 10000);

private:
    std::string tmux(const std::string& args);
    std::string socket_;
};

} // namespace frontends::term::testing
