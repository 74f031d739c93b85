// The window front end. The emulation keeps to its own clock, 70.086 frames a second on
// absolute deadlines; a second thread owns the window and shows the newest finished
// frame at the monitor's rate, so neither waits for the other.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "frontends/factory.hpp"
#include "frontends/runner.hpp"
#include "frontends/sdl/keymap.hpp"
#include "frontends/sdl/mailbox.hpp"
#include "frontends/sdl/snapshot.hpp"
#include "frontends/sdl/window.hpp"
#include "pc/machine.hpp"
#include "pc/pc.hpp"

namespace frontends {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kExitNoDisplay = 69;  // service unavailable
// Further behind than this (a suspended process, a debugger) the clock starts afresh
// instead of racing through the missed frames.
constexpr auto kMaxLag = 250ms;

class SdlFrontend final : public Frontend {
public:
    SdlFrontend(FrontendConfig config, sdl::ScaleMode mode) : config_(std::move(config)), mode_(mode) {
        if (const char* path = std::getenv("VOK_SDL_FRAME_LOG"); path && *path) frame_log_path_ = path;
    }
    ~SdlFrontend() override { stop_window(); }

    bool realtime() const override { return true; }

    void open(pc::Machine& m) override {
        std::promise<std::string> ready;
        auto opened = ready.get_future();
        thread_ = std::thread([this, &ready] {
            sdl::Window window(config_.program_name, mode_, mailbox_);
            std::string error = window.open();
            const bool ok = error.empty();
            ready.set_value(std::move(error));
            if (ok) window.run();
        });
        const std::string error = opened.get();
        if (!error.empty()) {
            thread_.join();
            throw StartupError{kExitNoDisplay, error + " (use --frontend=terminal or --headless)"};
        }
        present(m);
    }

    void present(const pc::Machine& m) override {
        if (!frame_log_path_.empty()) frame_times_.push_back(Clock::now());
        sdl::ChangedRows changes;
        if (!snapshot_.update(m, changes)) return;  // the picture is what it was
        pc::render(m, image_);
        {
            std::lock_guard lock(mailbox_.mutex);
            std::swap(mailbox_.newest, image_);
            if (mailbox_.fresh) {
                mailbox_.changes.add(changes);  // the window skipped a picture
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
        if (config_.close_action == CloseAction::ExitZero) throw pc::Terminated{0};
        if (closes == 1) {
            m.queue_key(pc::KeyStroke{sdl::set1_ctrl_break_stroke()});
        } else {
            // Closed again while the Ctrl-Break has not ended the program: stop here.
            throw RunStopped{255, "the window was closed"};
        }
    }

    void sleep_until(pc::Machine& m, std::int64_t t_ns) override {
        const auto now = Clock::now();
        if (!clock_started_) {
            clock_started_ = true;
            origin_wall_ = now;
            origin_virtual_ns_ = m.now_ns();
        }
        auto deadline = origin_wall_ + std::chrono::nanoseconds(t_ns - origin_virtual_ns_);
        if (deadline < now - kMaxLag) {
            origin_wall_ = now;
            origin_virtual_ns_ = t_ns;
            return;
        }
        std::unique_lock lock(mailbox_.mutex);
        const int closes = mailbox_.close_requests;
        for (;;) {
            mailbox_.emulation_wake.wait_until(lock, deadline, [&] {
                return mailbox_.paused || mailbox_.close_requests != closes;
            });
            if (mailbox_.close_requests != closes || !mailbox_.paused) return;
            // Paused: the clock stands still until Alt+Pause again (or the window closes).
            const auto paused_at = Clock::now();
            mailbox_.emulation_wake.wait(lock, [&] { return !mailbox_.paused || mailbox_.close_requests != closes; });
            const auto paused_for = Clock::now() - paused_at;
            origin_wall_ += paused_for;
            deadline += paused_for;
        }
    }

    void close(const pc::Machine&, int) noexcept override {
        stop_window();
        write_frame_log();
    }

private:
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
    sdl::Snapshot snapshot_;
    pc::Image image_;
    int closes_seen_ = 0;
    bool clock_started_ = false;
    Clock::time_point origin_wall_{};
    std::int64_t origin_virtual_ns_ = 0;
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
    return ok;
}

} // namespace frontends
