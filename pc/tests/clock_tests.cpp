/*
 * Tests the machine's clock as a program sees it: polling the retrace bit of port 3DAh, the frame
 * count, the host callbacks while time is burnt, and INT 16h polls that let time pass. Each test
 * binds its fresh machine so the free functions act on it.
 */
#include <gtest/gtest.h>

#include "pc/machine.hpp"

namespace {

struct ClockTest : ::testing::Test {
    pc::Machine m;
    pc::Machine::Binding bind{m};
};

// Waits for bit 3 to clear and then to set, so it returns at the start of a retrace even when
// called during one.
void wait_retrace() {
    while (pc::inp(0x3DA) & 8) {}
    while (!(pc::inp(0x3DA) & 8)) {}
}

TEST_F(ClockTest, RetraceWaitReturnsAtEachRetraceStart) {
    for (int k = 1; k <= 5; ++k) {
        wait_retrace();
        EXPECT_EQ(m.frames(), static_cast<std::uint64_t>(k));
        EXPECT_EQ(m.now_ns(), pc::frame_start_ns(k));
    }
}

TEST_F(ClockTest, TenThousandRetracesAreSeventyHertz) {
    for (int k = 0; k < 10000; ++k) wait_retrace();
    EXPECT_EQ(m.frames(), 10000u);
    EXPECT_NEAR(static_cast<double>(m.now_ns()) / 1e9, 10000 / 70.086, 1e-6);
}

TEST_F(ClockTest, RetraceBitLastsTwoLines) {
    wait_retrace();
    EXPECT_TRUE(m.in_retrace());
    // One nanosecond short of kRetraceNs is still inside the retrace; the next nanosecond ends it.
    m.advance_to(m.now_ns() + pc::kRetraceNs - 1);
    EXPECT_TRUE(m.in_retrace());
    m.advance_to(m.now_ns() + 1);
    EXPECT_FALSE(m.in_retrace());
}

TEST_F(ClockTest, HostSeesEveryFrameAndItsDeadlines) {
    struct Counting : pc::Host {
        void pass_time(pc::Machine&, std::int64_t until) override { stops.push_back(until); }
        void frame(pc::Machine&) override { ++frames; }
        std::int64_t next_deadline_ns(const pc::Machine&) override { return 3'000'000; }
        std::vector<std::int64_t> stops;
        int frames = 0;
    } host;
    m.set_host(&host);
    pc::burn_us(100'000);
    EXPECT_EQ(host.frames, 7);  // 100 ms at 70.086 Hz
    // The host's 3 ms deadline must appear among the times burn_us hands to pass_time.
    EXPECT_NE(std::find(host.stops.begin(), host.stops.end(), 3'000'000), host.stops.end());
    EXPECT_EQ(m.now_ns(), 100'000'000);
    m.set_host(nullptr);
}

TEST_F(ClockTest, EmptyKeyPollsAtOneInstantLetAFramePass) {
    auto poll = [] {
        pc::Regs r;
        r.ax = 0x0100;
        pc::int16(r);
        return r.zero;
    };
    EXPECT_TRUE(poll());
    EXPECT_TRUE(poll());
    EXPECT_EQ(m.now_ns(), 0);  // asking twice costs nothing
    // Three polls with no time passing between them count as a busy loop, so this one moves the
    // clock on.
    EXPECT_TRUE(poll());
    EXPECT_EQ(m.frames(), 1u);  // the third time it is a wait loop
    pc::burn_us(10);
    EXPECT_TRUE(poll());
    EXPECT_EQ(m.frames(), 1u);  // time passed in between: a fresh question
}

} // namespace
