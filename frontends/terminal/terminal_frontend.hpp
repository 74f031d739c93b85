#pragma once
// The terminal front end: text modes as 80x25 cells in the top-left corner, mode 13h as
// half blocks scaled to the whole terminal, keys from the terminal's bytes, real-time pacing.
#include <chrono>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/frontend.hpp"
#include "frontends/pacer.hpp"
#include "frontends/terminal/halfblock.hpp"
#include "frontends/terminal/key_decoder.hpp"
#include "frontends/terminal/output_thread.hpp"
#include "frontends/terminal/screen_writer.hpp"
#include "frontends/terminal/terminfo_keys.hpp"
#include "frontends/terminal/text_frame.hpp"
#include "frontends/terminal/tty.hpp"
#include "pc/render.hpp"

namespace frontends::term {

// "vokapp needs a terminal of at least 80x25 characters; this one has 79x24. ..."
// Why the program does not start in a terminal of this size (after "NAME: ").
std::string too_small_message(tty::Size size);
// What the terminal shows while it is too small, wrapped to its width.
std::string shrunk_message(const std::string& program, tty::Size size);

class TerminalFrontend final : public Frontend {
public:
    TerminalFrontend(FrontendConfig config, TerminalDescription description, int in_fd, int out_fd);
    ~TerminalFrontend() override;

    bool realtime() const override { return true; }
    void open(pc::Machine& m) override;
    void present(const pc::Machine& m) override;
    void pump(pc::Machine& m) override;
    void sleep_until(pc::Machine& m, std::int64_t t_ns) override;
    void close(const pc::Machine& m, int exit_code) noexcept override;
    void show_status(const StatusLines& status) override;

private:
    using Clock = std::chrono::steady_clock;

    void draw(const pc::Machine& m, bool final_frame);
    void write_screen(std::string& out);
    void forget_screen();
    void send(std::string bytes);
    void write_stats() const;
    void read_keys(pc::Machine& m, int timeout_ns);
    void handle_events(pc::Machine& m);
    std::int64_t wall_ns() const;

    FrontendConfig config_;
    TerminalDescription description_;
    int in_fd_;
    int out_fd_;
    KeyDecoder decoder_;
    ScreenWriter writer_;
    HalfBlockScaler scaler_;
    Screen screen_;
    pc::Image image_;
    std::string out_;
    std::unique_ptr<OutputThread> output_;  // while open
    pc::VideoWatcher text_watcher_{false};  // the terminal blinks its own cursor
    std::vector<KeyEvent> keys_;
    tty::Size size_{};
    bool opened_ = false;
    bool closed_ = false;
    bool input_dead_ = false;
    bool showing_message_ = false;
    // A companion's lines: the screen line over the picture's last row (framed_ is the
    // picture with it), or on the terminal's last row where the picture leaves it free.
    StatusLines status_;
    Screen framed_;
    std::string below_shown_;    // the line on the terminal's last row now, empty for none
    bool titles_ = false;        // the terminal takes a title (OSC 2)
    bool title_pushed_ = false;  // its own title was saved on its stack
    int suspend_graphics_ = -1;  // the mode the Ctrl-Z place was last set for
    void set_suspend_place(bool graphics);
    Clock::time_point wall_start_{};  // of the terminal's own timing: key reads, Esc, signals
    SteadyClock wall_clock_;
    Pacer pacer_{wall_clock_};
    std::int64_t last_read_ns_ = 0;
    int stop_signal_ = 0;
    std::int64_t stop_signal_ns_ = 0;
    struct Stats {
        std::uint64_t frames = 0;   // presented by the machine
        std::uint64_t written = 0;  // frames that changed something and were written
        std::uint64_t skipped = 0;  // frames dropped while the terminal was busy
        std::uint64_t bytes = 0;
    };
    Stats stats_{};
};

} // namespace frontends::term
