#pragma once
// What the emulation thread and the window thread hand each other. The emulation runs on
// absolute deadlines and never waits for the window; the window thread shows the newest
// finished frame at the monitor's rate and turns host input into keyboard bytes.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "frontends/sdl/scaling.hpp"
#include "pc/render.hpp"
#include "pc/video.hpp"

namespace frontends::sdl {

// An eventfd: the emulation thread wakes the window thread without a call into SDL or X,
// and the window thread can wait for it together with the X connection.
class WakeFd {
public:
    WakeFd();
    ~WakeFd();
    WakeFd(const WakeFd&) = delete;
    WakeFd& operator=(const WakeFd&) = delete;
    void notify();
    void drain();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

struct Mailbox {
    std::mutex mutex;
    std::condition_variable emulation_wake;  // close request, pause change
    WakeFd window_wake;                      // new frame, end of the run

    // guarded by mutex
    pc::Image newest;          // the last finished frame
    bool fresh = false;        // newest not shown yet
    pc::ChangedRows changes;   // rows in which newest differs from the picture taken before
    std::deque<std::vector<std::uint8_t>> keys;  // set-1 bytes, one key event each
    bool paused = false;
    std::string status_title;   // a companion's line for the title, empty for none
    std::string status_screen;  // and its line over the picture

    std::atomic<bool> keys_waiting{false};
    std::atomic<int> close_requests{0};
    std::atomic<bool> stop{false};          // the run is over: the window thread ends
    std::atomic<int> record_toggles{0};     // Ctrl+Shift+F5 (or Ctrl+Alt+F5) presses
    std::atomic<bool> recording{false};     // a recording asked for that way is running
    std::atomic<bool> ended{false};         // the program has ended: the window waits for a key
    std::atomic<int> status_changes{0};     // status_title or status_screen was set

    void push_key(std::vector<std::uint8_t> bytes) {
        if (bytes.empty()) return;
        {
            std::lock_guard lock(mutex);
            keys.push_back(std::move(bytes));
            keys_waiting = true;
        }
        emulation_wake.notify_all();
    }
};

} // namespace frontends::sdl
