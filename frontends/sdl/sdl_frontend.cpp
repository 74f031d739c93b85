// The window front end. The emulation keeps to its own clock, 70.086 frames a second on
// absolute deadlines; a second thread owns the window and shows the newest finished
// frame at the monitor's rate, so neither waits for the other.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "frontends/factory.hpp"
#include "frontends/pacer.hpp"
#include "frontends/sdl/keymap.hpp"
#include "frontends/sdl/mailbox.hpp"
#include "frontends/sdl/window.hpp"
#include "pc/machine.hpp"
#include "pc/pc.hpp"
#include "pc/shell.hpp"
#include "pc/video.hpp"

namespace frontends {
namespace {

using Clock = std::chrono::steady_clock;

// A text picture that the program has left alone for this many frames (the cursor may
// blink) counts as standing still.
constexpr int kIdleFrames = 16;
// Retraces per wake-up while the picture stands still: the cursor's blink period.
constexpr std::int64_t kIdleBatchFrames = 8;

class SdlFrontend final : public Frontend {
public:
    SdlFrontend(FrontendConfig config, sdl::ScaleMode mode) : config_(std::move(config)), mode_(mode) {
        if (const char* path = std::getenv("VOK_SDL_FRAME_LOG"); path && *path) frame_log_path_ = path;
    }
    ~SdlFrontend() override { stop_window(); }

    bool realtime() const override { return true; }

    void open(pc::Machine& m) override {
        const std::string error = start_window(config_.program_name);
        if (!error.empty()) throw StartupError{kExitNoDisplay, error + " (use --frontend=terminal or --headless)"};
        present(m);
    }

    void present(const pc::Machine& m) override {
        if (!frame_log_path_.empty()) frame_times_.push_back(Clock::now());
        pc::ChangedRows changes;
        const bool changed = watcher_.update(m, changes);
        // Only text pictures stand still: in mode 13h a pause belongs to the animation, whose
        // next frame has to come on time.
        const bool still = !watcher_.content_changed() && !pc::graphics_mode(m);
        unchanged_frames_ = still ? unchanged_frames_ + 1 : 0;
        if (!changed) return;  // the picture is what it was
        // The emulation thread keeps its own canvas and redraws only the rows that changed;
        // those rows, and only those, go to the mailbox.
        const int old_w = canvas_.width, old_h = canvas_.height;
        if (changes.known) {
            pc::render_lines(m, canvas_, changes.first, changes.last);
        } else {
            pc::render(m, canvas_);
        }
        if (!changes.known || canvas_.width != old_w || canvas_.height != old_h) {
            changes = pc::ChangedRows{true, 0, canvas_.height};
        }
        {
            std::lock_guard lock(mailbox_.mutex);
            pc::Image& newest = mailbox_.newest;
            if (newest.width != canvas_.width || newest.height != canvas_.height) {
                newest = canvas_;
                changes = pc::ChangedRows{true, 0, canvas_.height};
            } else {
                const auto at = static_cast<std::ptrdiff_t>(changes.first) * canvas_.width;
                const auto end = static_cast<std::ptrdiff_t>(changes.last) * canvas_.width;
                std::copy(canvas_.pixels.begin() + at, canvas_.pixels.begin() + end, newest.pixels.begin() + at);
            }
            if (mailbox_.fresh) {
                mailbox_.changes.add(changes);  // the window has not taken the last one yet
            } else {
                mailbox_.changes = changes;
            }
            mailbox_.fresh = true;
        }
        mailbox_.window_wake.notify();
    }

    void pump(pc::Machine& m) override {
        if (mailbox_.keys_waiting) {
            std::lock_guard lock(mailbox_.mutex);
            for (auto& bytes : mailbox_.keys) m.queue_key(pc::KeyStroke{std::move(bytes)});
            mailbox_.keys.clear();
            mailbox_.keys_waiting = false;
        }
        const int closes = mailbox_.close_requests;
        if (closes == closes_seen_) return;
        closes_seen_ = closes;
        if (closes == 1) {
            end_requested(m, config_.close_action);
        } else {
            // Closed again while the Ctrl-Break has not ended the program: stop here.
            throw RunStopped{255, "the window was closed"};
        }
    }

    bool take_record_toggle() override {
        const int toggles = mailbox_.record_toggles;
        if (toggles == record_toggles_seen_) return false;
        record_toggles_seen_ = toggles;
        return true;
    }

    void recording_changed(bool on) override {
        mailbox_.recording = on;
        mailbox_.window_wake.notify();
    }

    // The window thread takes the lines at its next turn: the title at once, the bar with
    // the next picture it draws.
    void show_status(const StatusLines& status) override {
        {
            std::lock_guard lock(mailbox_.mutex);
            mailbox_.status_title = status.title;
            mailbox_.status_screen = status.screen;
        }
        ++mailbox_.status_changes;
        mailbox_.window_wake.notify();
    }

    void sleep_until(pc::Machine& m, std::int64_t t_ns) override {
        pacer_.follow(m.now_ns());  // starts the clock at the first wait
        if (pacer_.let_go_if_behind(t_ns)) return;
        std::unique_lock lock(mailbox_.mutex);
        const int closes = mailbox_.close_requests;
        if (!wait_for(lock, t_ns, closes, false)) return;
        // While the program leaves the picture alone, the thread wakes only at every
        // kIdleBatchFrames-th retrace and the frames before it follow at once: the same
        // frames, fewer wake-ups. Those retraces are where the blink counters change, so the
        // cursor and blinking text keep their times; a key or a close ends the wait at once,
        // and the first change the program makes of itself shows at most 7 frames late.
        if (unchanged_frames_ >= kIdleFrames) wait_for(lock, idle_batch_end(t_ns), closes, true);
    }

    // Waits until virtual time v is due (pauses stretch the wait); false when a close
    // request came. With keys_end, a waiting key ends the wait too.
    bool wait_for(std::unique_lock<std::mutex>& lock, std::int64_t v, int closes, bool keys_end) {
        for (;;) {
            const auto deadline = SteadyClock::time_point(pacer_.due_ns(v));
            // Catching up: no wait, and no system call for one.
            const bool due = Clock::now() >= deadline;
            if (due && !mailbox_.paused) return mailbox_.close_requests == closes;
            if (!due) {
                mailbox_.emulation_wake.wait_until(lock, deadline, [&] {
                    return mailbox_.paused || mailbox_.close_requests != closes || (keys_end && mailbox_.keys_waiting);
                });
            }
            if (mailbox_.close_requests != closes) return false;
            if (!mailbox_.paused) return true;
            // Paused: the clock stands still until Alt+Pause again (or the window closes).
            const std::int64_t paused_at = wall_clock_.now_ns();
            mailbox_.emulation_wake.wait(lock, [&] { return !mailbox_.paused || mailbox_.close_requests != closes; });
            pacer_.shift(wall_clock_.now_ns() - paused_at);
        }
    }

    // The start of the first retrace at or after t whose number is a multiple of the batch.
    static std::int64_t idle_batch_end(std::int64_t t_ns) { return Pacer::batch_end_ns(t_ns, kIdleBatchFrames); }

    // As DOS leaves it: the last screen and the prompt below it, the cursor blinking, until
    // a key is pressed or the window closed (the title says so).
    void linger(pc::Machine& m, int) override {
        if (config_.exit_at_end || !thread_.joinable() || mailbox_.close_requests > 0) return;
        pc::show_prompt(m);
        {
            std::lock_guard lock(mailbox_.mutex);
            mailbox_.keys.clear();
            mailbox_.keys_waiting = false;
        }
        mailbox_.ended = true;
        mailbox_.window_wake.notify();
        for (;;) {
            m.advance_to(m.next_retrace_ns());
            present(m);
            std::unique_lock lock(mailbox_.mutex);
            const bool done = mailbox_.emulation_wake.wait_until(lock, SteadyClock::time_point(pacer_.due_ns(m.now_ns())), [&] {
                for (const auto& bytes : mailbox_.keys)
                    if (is_press(bytes)) return true;
                mailbox_.keys.clear();
                return mailbox_.close_requests > 0;
            });
            if (done) return;
            if (pacer_.let_go_if_behind(m.now_ns())) continue;
        }
    }

    void close(const pc::Machine&, int) noexcept override {
        stop_window();
        write_frame_log();
    }

    // Started from a desktop, nobody reads standard error: the note is shown in a window of
    // its own, as a text screen of the emulated PC, until a key is pressed or the window is
    // closed. (No desktop dialog tool is needed for it.)
    void notify(const std::string& message) noexcept override {
        try {
            {
                std::lock_guard lock(mailbox_.mutex);
                mailbox_.newest = message_picture(config_.program_name, message);
                mailbox_.changes = pc::ChangedRows{true, 0, mailbox_.newest.height};
                mailbox_.fresh = true;
                mailbox_.keys.clear();
                mailbox_.keys_waiting = false;
                mailbox_.stop = false;
                mailbox_.close_requests = 0;
                mailbox_.status_title.clear();  // the note's window shows the note alone
                mailbox_.status_screen.clear();
            }
            if (!start_window(config_.program_name + " - error").empty()) return;
            std::unique_lock lock(mailbox_.mutex);
            mailbox_.emulation_wake.wait(lock, [&] {
                for (const auto& bytes : mailbox_.keys)
                    if (is_press(bytes)) return true;
                mailbox_.keys.clear();
                return mailbox_.close_requests > 0;
            });
        } catch (...) {
            // Standard error has the note already.
        }
        stop_window();
    }

private:
    // The window on its own thread; an empty answer once it is open, else why not.
    std::string start_window(const std::string& title) {
        std::promise<std::string> ready;
        auto opened = ready.get_future();
        thread_ = std::thread([this, &ready, title] {
            sdl::Window window(title, mode_, mailbox_);
            std::string error = window.open();
            const bool ok = error.empty();
            ready.set_value(std::move(error));
            if (ok) window.run();
        });
        std::string error = opened.get();
        if (!error.empty()) thread_.join();
        return error;
    }

    // A make code, not a break code (bit 7) or a prefix alone.
    static bool is_press(const std::vector<std::uint8_t>& bytes) {
        for (const std::uint8_t b : bytes)
            if (b != 0xE0 && b != 0xE1) return (b & 0x80) == 0;
        return false;
    }

    // The note as an 80x25 text screen: a title bar, the text wrapped at 76 columns, and how
    // to go on.
    static pc::Image message_picture(const std::string& program, const std::string& message) {
        pc::Machine m;
        pc::Machine::Binding bind(m);
        m.reset();
        pc::Regs r;
        r.ax = 0x0003;
        pc::int10(r);
        r.ax = 0x0100;
        r.cx = 0x2000;  // cursor off
        pc::int10(r);
        auto put = [](int col, int row, const std::string& text, std::uint8_t attribute) {
            for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < 80; ++i) {
                std::uint8_t* cell = pc::mem(0xB800, static_cast<std::uint16_t>((row * 80 + col + static_cast<int>(i)) * 2));
                cell[0] = static_cast<std::uint8_t>(text[i]);
                cell[1] = attribute;
            }
        };
        put(0, 0, std::string(80, ' '), 0x4F);
        put(2, 0, program + ": the run ended with an error", 0x4F);
        int row = 3;
        std::string rest = message;
        while (!rest.empty() && row < 21) {
            std::size_t cut = rest.size() <= 76 ? rest.size() : rest.rfind(' ', 76);
            if (cut == std::string::npos || cut == 0) cut = std::min<std::size_t>(76, rest.size());
            put(2, row++, rest.substr(0, cut), 0x0F);
            rest.erase(0, cut);
            while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        }
        put(2, 23, "Press any key or close this window.", 0x07);
        pc::Image picture;
        pc::render(m, picture);
        return picture;
    }

    void stop_window() noexcept {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mailbox_.mutex);
            mailbox_.stop = true;
        }
        mailbox_.window_wake.notify();
        thread_.join();
    }

    void write_frame_log() noexcept {
        // Wall-clock time of every emulated retrace, for bench/sdl_bench.sh.
        if (frame_log_path_.empty()) return;
        std::ofstream out(frame_log_path_);
        for (const auto& t : frame_times_) {
            out << std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count() << '\n';
        }
    }

    FrontendConfig config_;
    sdl::ScaleMode mode_;
    sdl::Mailbox mailbox_;
    std::thread thread_;
    pc::VideoWatcher watcher_;
    pc::Image canvas_;
    int closes_seen_ = 0;
    int record_toggles_seen_ = 0;
    int unchanged_frames_ = 0;
    SteadyClock wall_clock_;
    Pacer pacer_{wall_clock_};
    std::string frame_log_path_;
    std::vector<Clock::time_point> frame_times_;
};

} // namespace

std::unique_ptr<Frontend> make_sdl(const FrontendConfig& config) {
    sdl::ScaleMode mode = sdl::ScaleMode::Aspect;
    if (!sdl::parse_scale_mode(config.scale_mode, mode)) {
        throw StartupError{kExitUsage, "--scale: unknown mode '" + config.scale_mode + "'"};
    }
    return std::make_unique<SdlFrontend>(config, mode);
}

bool sdl_display_available() {
    if (!sdl::display_named()) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool ok = sdl::real_display();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return ok;
}

} // namespace frontends
