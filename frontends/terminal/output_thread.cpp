/*
 * Passes byte strings to a writer thread through one slot under a mutex: send() waits until the
 * thread is idle and the slot empty, then swaps its bytes in; run() swaps them out, writes them
 * unlocked and clears writing_. After a failed write sets dead_, bytes are taken but not written,
 * and send() drops them.
 */
#include "frontends/terminal/output_thread.hpp"

#include <pthread.h>
#include <signal.h>

#include "frontends/terminal/tty.hpp"

namespace frontends::term {

OutputThread::OutputThread(int fd) : fd_(fd) {
    // Signals are handled on the program's thread; this one only writes.
    sigset_t all, previous;
    // A new thread starts with the mask in force, so all signals are blocked around its creation
    // and the caller's mask is restored after.
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    thread_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

OutputThread::~OutputThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

bool OutputThread::busy() {
    std::lock_guard lock(mutex_);
    return writing_ || !slot_.empty();
}

void OutputThread::send(std::string& bytes) {
    if (bytes.empty()) return;
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return (!writing_ && slot_.empty()) || dead_.load(); });
    if (dead_.load()) {
        bytes.clear();
        return;
    }
    slot_.swap(bytes);
    bytes.clear();
    lock.unlock();
    cv_.notify_all();
}

void OutputThread::drain() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return (!writing_ && slot_.empty()) || dead_.load(); });
}

void OutputThread::run() {
    std::string bytes;
    std::unique_lock lock(mutex_);
    for (;;) {
        cv_.wait(lock, [this] { return stop_ || !slot_.empty(); });
        if (slot_.empty()) return;  // stopping with nothing left to write
        bytes.swap(slot_);
        slot_.clear();
        writing_ = true;
        lock.unlock();
        const bool ok = dead_.load() || tty::write_all(fd_, bytes);
        lock.lock();
        if (!ok) dead_.store(true);
        writing_ = false;
        cv_.notify_all();
    }
}

} // namespace frontends::term
