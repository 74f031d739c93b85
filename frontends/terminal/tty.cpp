#include "frontends/terminal/tty.hpp"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace frontends::term::tty {
namespace {

constexpr std::size_t kSeqCapacity = 1024;

struct Shared {
    int in_fd = -1;
    int out_fd = -1;
    termios saved{};
    termios raw{};
    std::array<char, kSeqCapacity> enter_seq{};
    std::size_t enter_len = 0;
    std::array<char, kSeqCapacity> restore_seq{};
    std::size_t restore_len = 0;
    std::array<char, kSeqCapacity> suspend_seq{};
    std::size_t suspend_len = 0;
    volatile sig_atomic_t raw_on = 0;
    volatile sig_atomic_t stop_signal = 0;
    volatile sig_atomic_t stop_count = 0;
    volatile sig_atomic_t redraw = 0;
    volatile sig_atomic_t resized = 0;
    bool installed = false;
    bool atexit_done = false;
};
Shared g;

constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};
// Every other signal whose default action ends the process. SIGPIPE and SIGXFSZ are among
// them but ignored by the runner, and a signal that was ignored at the start stays so.
constexpr std::array<int, 17> kFatalSignals{SIGQUIT, SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGABRT,
                                            SIGTRAP, SIGSYS,  SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM,
                                            SIGPROF, SIGXCPU, SIGSTKFLT, SIGIO,   SIGPWR};

// Calls f for every fatal signal: the list above and the real-time signals.
template <typename F>
void for_each_fatal(F f) {
    for (int sig : kFatalSignals) f(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
}

bool ignored(int sig) {
    struct sigaction old{};
    return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void raw_write(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void copy_seq(std::array<char, kSeqCapacity>& dst, std::size_t& len, std::string_view src) {
    len = std::min(src.size(), dst.size());
    std::memcpy(dst.data(), src.data(), len);
}

void reenter_raw() {
    if (g.in_fd < 0) return;
    tcsetattr(g.in_fd, TCSADRAIN, &g.raw);
    g.raw_on = 1;  // from here on every way out restores
    raw_write(g.out_fd, g.enter_seq.data(), g.enter_len);
}

void on_stop_signal(int sig) {
    const int saved_errno = errno;
    g.stop_signal = sig;
    g.stop_count = g.stop_count + 1;
    if (g.stop_count >= 3) {
        // The program did not end on the first requests: end as the signal would.
        restore();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    errno = saved_errno;
}

void on_fatal_signal(int sig) {
    restore();
    std::signal(sig, SIG_DFL);
    std::raise(sig);  // delivered when the handler returns: the default action
}

void on_tstp(int) {
    const int saved_errno = errno;
    const bool was_raw = g.raw_on != 0;
    // The shell's "Stopped" line and prompt go below the program's screen, not into it.
    if (was_raw) raw_write(g.out_fd, g.suspend_seq.data(), g.suspend_len);
    restore();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(SIGTSTP);  // stops here until SIGCONT
    struct sigaction sa{};
    sa.sa_handler = on_tstp;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
    if (was_raw) reenter_raw();
    g.redraw = 1;
    errno = saved_errno;
}

void on_cont(int) {
    const int saved_errno = errno;
    // Stopped without SIGTSTP (SIGSTOP): the shell may have reset the modes meanwhile.
    if (g.installed) reenter_raw();
    g.redraw = 1;
    errno = saved_errno;
}

void on_winch(int) { g.resized = 1; }

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa{};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

void at_exit() { restore(); }

} // namespace

Size size_of(int fd) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
    return {ws.ws_col, ws.ws_row};
}

bool enter(int in_fd, int out_fd, std::string_view enter_seq, std::string_view restore_seq) {
    termios saved{};
    if (tcgetattr(in_fd, &saved) != 0) return false;
    g.in_fd = in_fd;
    g.out_fd = out_fd;
    g.saved = saved;
    g.raw = saved;
    // Raw input, but the keyboard's signal characters (Ctrl-C, Ctrl-\, Ctrl-Z) kept.
    g.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    g.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    g.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    g.raw.c_cflag = (g.raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    g.raw.c_cc[VMIN] = 0;
    g.raw.c_cc[VTIME] = 0;
    copy_seq(g.enter_seq, g.enter_len, enter_seq);
    copy_seq(g.restore_seq, g.restore_len, restore_seq);
    g.stop_signal = 0;
    g.stop_count = 0;
    g.redraw = 0;
    g.resized = 0;
    g.installed = true;
    if (!g.atexit_done) {
        std::atexit(at_exit);
        g.atexit_done = true;
    }
    for (int sig : kStopSignals) install(sig, on_stop_signal, 0);
    for_each_fatal([](int sig) {
        if (!ignored(sig)) install(sig, on_fatal_signal, SA_RESETHAND);
    });
    install(SIGTSTP, on_tstp, 0);
    install(SIGCONT, on_cont, SA_RESTART);
    install(SIGWINCH, on_winch, SA_RESTART);
    reenter_raw();
    return true;
}

// Replaces a sequence that a signal handler may write: written whole before it is made
// visible to the handlers (its length is 0 meanwhile).
template <class Seq, class Len>
void replace_seq(Seq& seq, Len& seq_len, std::string_view bytes) {
    seq_len = 0;
    std::array<char, kSeqCapacity> tmp{};
    std::size_t len = 0;
    copy_seq(tmp, len, bytes);
    seq = tmp;
    seq_len = len;
}

void set_restore_sequence(std::string_view restore_seq) { replace_seq(g.restore_seq, g.restore_len, restore_seq); }

void set_suspend_sequence(std::string_view suspend_seq) { replace_seq(g.suspend_seq, g.suspend_len, suspend_seq); }

void restore() noexcept {
    if (!g.raw_on) return;
    g.raw_on = 0;
    raw_write(g.out_fd, g.restore_seq.data(), g.restore_len);
    tcsetattr(g.in_fd, TCSADRAIN, &g.saved);
}

void leave() noexcept {
    restore();
    if (!g.installed) return;
    g.installed = false;
    for (int sig : kStopSignals) std::signal(sig, SIG_DFL);
    for_each_fatal([](int sig) {
        struct sigaction now{};
        if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == on_fatal_signal) std::signal(sig, SIG_DFL);
    });
    for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) std::signal(sig, SIG_DFL);
}

bool active() { return g.raw_on != 0; }

bool write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

int take_stop_signal() {
    const int s = g.stop_signal;
    g.stop_signal = 0;
    return s;
}

bool take_redraw() {
    const bool r = g.redraw != 0;
    g.redraw = 0;
    return r;
}

bool take_resize() {
    const bool r = g.resized != 0;
    g.resized = 0;
    return r;
}

} // namespace frontends::term::tty
