#pragma once
// Writes frames to the terminal on a thread of its own, so that a slow terminal never holds
// up the program: while one frame is still being written the next ones are skipped (their
// changes go out with the first frame after), not queued.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace frontends::term {

class OutputThread {
public:
    explicit OutputThread(int fd);
    ~OutputThread();
    OutputThread(const OutputThread&) = delete;
    OutputThread& operator=(const OutputThread&) = delete;

    // True while earlier bytes are still being written.
    bool busy();
    // Hands the bytes over (the string is left empty). Waits for earlier bytes first.
    void send(std::string& bytes);
    // Waits until everything handed over is written.
    void drain();
    // The terminal is gone (hang-up, closed): nothing more is written.
    bool dead() const { return dead_.load(); }

private:
    void run();

    int fd_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::string slot_;     // handed over, not yet taken by the thread
    bool writing_ = false;  // the thread holds bytes it has not finished writing
    bool stop_ = false;
    std::atomic<bool> dead_{false};
    std::thread thread_;   // last: starts once the members above exist
};

} // namespace frontends::term
