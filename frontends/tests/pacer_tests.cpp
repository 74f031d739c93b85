// The real-time pacing on a clock the test sets: deadlines, a stall, a pause, a consumer
// slower than the VGA.
#include <gtest/gtest.h>

#include "frontends/pacer.hpp"
#include "pc/machine.hpp"

namespace frontends {
namespace {

struct FakeClock final : WallClock {
    std::int64_t t = 5'000'000'000;
    std::int64_t now_ns() const override { return t; }
};

constexpr std::int64_t kMs = 1'000'000;

TEST(Pacer, DeadlinesAreAbsoluteFromTheFirstCall) {
    FakeClock clock;
    Pacer p(clock);
    const std::int64_t start = clock.t;
    EXPECT_EQ(p.due_ns(pc::frame_start_ns(3)), start);  // the first call starts the clock
    clock.t += 2 * kMs;                                  // woken late: the next deadline keeps its place
    EXPECT_EQ(p.due_ns(pc::frame_start_ns(4)), start + pc::frame_start_ns(4) - pc::frame_start_ns(3));
    EXPECT_FALSE(p.let_go_if_behind(pc::frame_start_ns(4)));
}

TEST(Pacer, AStallLetsTheMissedTimeGo) {
    FakeClock clock;
    Pacer p(clock);
    p.due_ns(0);
    clock.t += 200 * kMs;  // behind, but within the limit: catching up without sleeps
    EXPECT_FALSE(p.let_go_if_behind(14 * kMs));
    EXPECT_LT(p.due_ns(14 * kMs), clock.t);
    clock.t += 3'000 * kMs;  // a suspended process
    EXPECT_TRUE(p.let_go_if_behind(28 * kMs));
    EXPECT_EQ(p.due_ns(28 * kMs), clock.t);
    EXPECT_EQ(p.due_ns(42 * kMs), clock.t + 14 * kMs);
}

TEST(Pacer, FollowStartsTheClockAndTakesUnseenTimeAsDueNow) {
    FakeClock clock;
    Pacer p(clock);
    p.follow(3 * kMs);
    EXPECT_EQ(p.due_ns(3 * kMs), clock.t);
    clock.t += 10 * kMs;
    p.follow(100 * kMs);  // a little ahead: kept, the wait takes it back
    EXPECT_EQ(p.due_ns(100 * kMs), clock.t + 87 * kMs);
    p.follow(20'000 * kMs);  // ran ahead unseen: due now, no twenty-second wait
    EXPECT_EQ(p.due_ns(20'000 * kMs), clock.t);
    EXPECT_EQ(p.due_ns(20'014 * kMs), clock.t + 14 * kMs);
}

TEST(Pacer, APauseMovesEveryDeadline) {
    FakeClock clock;
    Pacer p(clock);
    const std::int64_t start = p.due_ns(0);
    clock.t += 10 * kMs;
    p.shift(5'000 * kMs);
    EXPECT_EQ(p.due_ns(14 * kMs), start + 5'014 * kMs);
}

TEST(Pacer, ASlowConsumerNeverFallsFurtherBehindThanTheLimit) {
    FakeClock clock;
    Pacer p(clock);
    int let_go = 0;
    std::int64_t worst_lag = 0;
    for (std::int64_t k = 1; k <= 700; ++k) {  // ten seconds of frames
        const std::int64_t v = pc::frame_start_ns(k);
        if (p.let_go_if_behind(v)) ++let_go;
        const std::int64_t due = p.due_ns(v);
        if (clock.t < due) clock.t = due;  // sleeps until due
        worst_lag = std::max(worst_lag, clock.t - due);
        clock.t += 20 * kMs;  // each frame costs more than a frame period
    }
    EXPECT_GT(let_go, 0);
    EXPECT_LE(worst_lag, Pacer::kMaxLagNs + 20 * kMs);
}

TEST(Pacer, OnlyStepsOfAMillisecondOrMoreAreSlept) {
    EXPECT_FALSE(Pacer::worth_sleeping(0, kMs - 1));
    EXPECT_TRUE(Pacer::worth_sleeping(0, kMs));
}

} // namespace
} // namespace frontends
