#pragma once
// What the emulation thread and the window thread hand each other. The emulation runs on
// absolute deadlines and never waits for the window; the window thread shows the newest
// finished frame at the monitor's rate and turns host input into keyboard bytes.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "pc/render.hpp"

namespace frontends::sdl {

struct Mailbox {
    std::mutex mutex;
    std::condition_variable emulation_wake;  // close request, pause change

    // guarded by mutex
    pc::Image newest;          // the last finished frame
    bool fresh = false;        // newest not shown yet
    std::deque<std::vector<std::uint8_t>> keys;  // set-1 bytes, one key event each
    bool paused = false;

    std::atomic<bool> keys_waiting{false};
    std::atomic<int> close_requests{0};
    std::atomic<bool> stop{false};          // the run is over: the window thread ends
    std::atomic<std::uint32_t> wake_event{0};  // SDL user event that wakes the window thread
    std::atomic<bool> wake_pending{false};

    void push_key(std::vector<std::uint8_t> bytes) {
        if (bytes.empty()) return;
        std::lock_guard lock(mutex);
        keys.push_back(std::move(bytes));
        keys_waiting = true;
    }
};

} // namespace frontends::sdl
