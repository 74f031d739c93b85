// The terminal's modes come back on every way out. Each case runs a child in a fresh
// pseudo-terminal, lets it enter raw mode and leave in its own way, and then looks at the
// pseudo-terminal's modes and at what the child wrote.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include "frontends/terminal/tty.hpp"

namespace frontends::term {
namespace {

constexpr char kEnter[] = "<enter>";
constexpr char kRestore[] = "<restore>";

struct Outcome {
    std::string output;
    int status = 0;
    termios after{};
};

// Reads until nothing comes for timeout_ms, or until `until` has been seen.
std::string drain(int fd, int timeout_ms, const std::string& until = {}) {
    std::string out;
    char buf[4096];
    while (until.empty() || out.find(until) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) break;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// child runs after tty::enter; parent_action gets the child's pid and the master side once
// "<enter>" was seen. (Suspending is checked under a real shell, in the program tests: a
// child of forkpty is an orphaned process group, which the kernel does not stop.)
Outcome run_in_pty(const std::function<void()>& child, const std::function<void(pid_t, int)>& parent_action) {
    Outcome o;
    int master = -1;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
        const rlimit no_core{0, 0};  // the fatal-signal cases leave no core file behind
        setrlimit(RLIMIT_CORE, &no_core);
        if (!tty::enter(STDIN_FILENO, STDOUT_FILENO, kEnter, kRestore)) _exit(90);
        child();
        _exit(0);
    }
    std::string seen = drain(master, 2000, kEnter);
    parent_action(pid, master);
    seen += drain(master, 300);
    waitpid(pid, &o.status, 0);
    seen += drain(master, 50);
    tcgetattr(master, &o.after);
    close(master);
    o.output = seen;
    return o;
}

bool cooked(const termios& t) {
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG) && (t.c_oflag & OPOST);
}

void stay(pid_t, int) {}

TEST(Tty, RawWhileRunningRestoredOnLeave) {
    const Outcome o = run_in_pty(
        [] {
            termios t{};
            tcgetattr(STDIN_FILENO, &t);
            // Raw input and output, keyboard signals kept.
            if ((t.c_lflag & (ICANON | ECHO)) || (t.c_oflag & OPOST) || !(t.c_lflag & ISIG)) _exit(91);
            tty::leave();
            tty::leave();  // a second leave writes nothing more
        },
        stay);
    ASSERT_TRUE(WIFEXITED(o.status));
    EXPECT_EQ(WEXITSTATUS(o.status), 0);
    EXPECT_TRUE(cooked(o.after));
    EXPECT_EQ(o.output.find(kRestore), o.output.rfind(kRestore));
    EXPECT_NE(o.output.find(kRestore), std::string::npos);
}

TEST(Tty, RestoredOnEveryWayOut) {
    struct Case {
        const char* what;
        std::function<void()> child;
        std::function<void(pid_t, int)> parent;
        int signal;  // the signal the child ends by, 0 for a normal exit
    };
    const Case cases[] = {
        {"exit() without leave", [] { std::exit(3); }, stay, 0},
        {"SIGQUIT", [] { for (;;) pause(); }, [](pid_t p, int) { kill(p, SIGQUIT); }, SIGQUIT},
        {"abort", [] { std::abort(); }, stay, SIGABRT},
        {"third SIGTERM", [] { for (;;) pause(); },
         [](pid_t p, int) {
             for (int i = 0; i < 3; ++i) {
                 kill(p, SIGTERM);
                 usleep(50'000);
             }
         },
         SIGTERM},
        {"Ctrl-\\ typed", [] { for (;;) pause(); }, [](pid_t, int m) { (void)!write(m, "\x1c", 1); }, SIGQUIT},
        {"SIGUSR1", [] { for (;;) pause(); }, [](pid_t p, int) { kill(p, SIGUSR1); }, SIGUSR1},
        {"CPU time limit", [] { for (;;) pause(); }, [](pid_t p, int) { kill(p, SIGXCPU); }, SIGXCPU},
        {"a real-time signal", [] { for (;;) pause(); }, [](pid_t p, int) { kill(p, SIGRTMIN + 2); }, SIGRTMIN + 2},
    };
    for (const Case& c : cases) {
        const Outcome o = run_in_pty(c.child, c.parent);
        EXPECT_TRUE(cooked(o.after)) << c.what;
        EXPECT_NE(o.output.find(kRestore), std::string::npos) << c.what << ": " << o.output;
        if (c.signal) {
            EXPECT_TRUE(WIFSIGNALED(o.status) && WTERMSIG(o.status) == c.signal) << c.what;
        } else {
            EXPECT_TRUE(WIFEXITED(o.status)) << c.what;
        }
    }
}

TEST(Tty, StopSignalsAreRecordedNotFatal) {
    const Outcome o = run_in_pty(
        [] {
            int got = 0;
            for (int i = 0; i < 200 && got == 0; ++i) {
                usleep(10'000);
                got = tty::take_stop_signal();
            }
            tty::leave();
            _exit(got == SIGTERM ? 0 : 92);
        },
        [](pid_t p, int) { kill(p, SIGTERM); });
    ASSERT_TRUE(WIFEXITED(o.status));
    EXPECT_EQ(WEXITSTATUS(o.status), 0);
    EXPECT_TRUE(cooked(o.after));
}

} // namespace
} // namespace frontends::term
