#pragma once
// A private X server (Xvfb) for whole-program tests of the window front end: starts the
// server, runs programs against it, finds, focuses, captures and closes their windows,
// types with xdotool.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xtest {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
};

std::optional<Picture> read_png(const std::string& path);

// A running child process.
class Process {
public:
    // Runs argv in dir with DISPLAY and the NAME=value pairs of env set; stdout and stderr
    // go to files in dir.
    Process(const std::vector<std::string>& argv, const std::string& dir, const std::string& display,
            const std::vector<std::string>& env = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // The exit code once it has ended within timeout_ms, else nothing.
    std::optional<int> wait(int timeout_ms);
    bool running();
    std::string stderr_text() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string dir_;
};

class XSession {
public:
    // Starts Xvfb with a 1280x1024 screen; available() is false when that is impossible.
    XSession();
    ~XSession();
    bool available() const { return display_ != nullptr; }
    const std::string& why_not() const { return why_not_; }
    const std::string& name() const { return name_; }

    // The top-level window whose title starts with title, once it is shown; 0 on timeout.
    unsigned long find_window(const std::string& title, int timeout_ms);
    void focus(unsigned long window);
    std::string title(unsigned long window);
    std::optional<Picture> capture(unsigned long window);
    int window_width(unsigned long window);
    int window_height(unsigned long window);
    // Asks the window to close, as a window manager's close button does.
    void close(unsigned long window);
    // xdotool key names, e.g. "KP_Subtract", "shift+Tab", "ctrl+F5".
    bool keys(const std::string& names);

private:
    pid_t server_ = -1;
    void* display_ = nullptr;  // Display*
    std::string name_;
    std::string why_not_;
};

std::string find_program(const std::string& name);
std::string make_temp_dir();
void sleep_ms(int ms);

} // namespace xtest
