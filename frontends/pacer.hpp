#pragma once
// Real time for the virtual clock, for every front end that runs at the VGA's pace:
// virtual time v is due at the wall time origin + (v - virtual origin), on absolute
// deadlines, so that sleeping late never adds up. The wall clock is passed in, so tests set
// the time exactly.
#include <chrono>
#include <cstdint>

namespace frontends {

// A monotonic clock in nanoseconds.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual std::int64_t now_ns() const = 0;
};

// std::chrono::steady_clock; its nanoseconds convert back to a steady_clock time point.
class SteadyClock final : public WallClock {
public:
    std::int64_t now_ns() const override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    static std::chrono::steady_clock::time_point time_point(std::int64_t ns) {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
    }
};

class Pacer {
public:
    // Further behind than this (a stall, a suspended process, a debugger), the clock lets
    // the missed time go instead of racing through the missed frames.
    static constexpr std::int64_t kMaxLagNs = 250'000'000;
    // Shorter steps are not slept: the next longer sleep, to an absolute deadline, takes
    // them back. This halves the wake-ups of a retrace poll loop.
    static constexpr std::int64_t kShortestSleepNs = 1'000'000;

    explicit Pacer(const WallClock& clock) : clock_(clock) {}

    std::int64_t now_ns() const { return clock_.now_ns(); }
    // The wall time at which virtual time v_ns is due. The first call starts the clock:
    // its v_ns is due now.
    std::int64_t due_ns(std::int64_t v_ns);
    // Before a wait, with the virtual clock at v_now_ns: the first call starts the clock
    // (v_now_ns is due now). Virtual time that ran ahead unseen (--start-at, a jump of the
    // intro's watch mode) is due now as well, instead of a wait for the wall clock to catch up.
    void follow(std::int64_t v_now_ns);
    // Before waiting for v_ns: when its due time is more than kMaxLagNs past, the clock goes
    // on from here (v_ns is due now) and true is returned: there is nothing to wait for.
    bool let_go_if_behind(std::int64_t v_ns);
    // The emulation stood still for paused_ns (a pause by the user): all is due that much later.
    void shift(std::int64_t paused_ns) { origin_wall_ns_ += paused_ns; }
    // Whether a step of the virtual clock from from_ns to to_ns is worth a sleep.
    static bool worth_sleeping(std::int64_t from_ns, std::int64_t to_ns) { return to_ns - from_ns >= kShortestSleepNs; }
    // The start of the first retrace at or after t_ns whose number is a multiple of batch:
    // where a front end that lets an unchanging picture run in batches of frames wakes.
    static std::int64_t batch_end_ns(std::int64_t t_ns, int batch);

private:
    const WallClock& clock_;
    bool started_ = false;
    std::int64_t origin_wall_ns_ = 0;
    std::int64_t origin_virtual_ns_ = 0;
};

} // namespace frontends
