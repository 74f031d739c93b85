// Frame output on its own thread: the program is never held up by a terminal that does not
// keep up, everything handed over arrives whole and in order, and a vanished terminal ends
// the writing instead of blocking.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "frontends/terminal/output_thread.hpp"

namespace frontends::term {
namespace {

std::string read_exactly(int fd, std::size_t n) {
    std::string got;
    char buf[65536];
    while (got.size() < n) {
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r <= 0) break;
        got.append(buf, static_cast<std::size_t>(r));
    }
    return got;
}

TEST(OutputThread, BusyWhileTheReaderLagsThenEverythingArrivesInOrder) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string expected;
    {
        OutputThread out(fds[1]);
        EXPECT_FALSE(out.busy());
        // More than a pipe holds: the thread is stuck in write until the reader reads.
        std::string frame(1 << 20, 'a');
        expected += frame;
        out.send(frame);  // returns at once
        EXPECT_TRUE(frame.empty());
        EXPECT_TRUE(out.busy());
        std::string next = "tail";
        expected += next;
        const std::string got_first = read_exactly(fds[0], 1 << 20);
        out.send(next);  // waits for the first frame, which the read above let through
        out.drain();
        EXPECT_FALSE(out.busy());
        EXPECT_EQ(got_first + read_exactly(fds[0], 4), expected);
        EXPECT_FALSE(out.dead());
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(OutputThread, AVanishedTerminalStopsTheWritingWithoutBlocking) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);  // nobody reads: writes fail (EPIPE; the thread blocks SIGPIPE)
    OutputThread out(fds[1]);
    std::string frame = "frame";
    out.send(frame);
    out.drain();
    EXPECT_TRUE(out.dead());
    std::string more(1 << 20, 'b');
    out.send(more);  // dropped at once
    EXPECT_FALSE(out.busy());
    ::close(fds[1]);
}

} // namespace
} // namespace frontends::term
