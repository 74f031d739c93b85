#pragma once
// The terminal's modes while a program runs, and their restoration on every way out.
//
// State shared with signal handlers lives in static storage; the restore path uses only
// write() and tcsetattr(), which may be called from a signal handler.
//   SIGINT, SIGTERM, SIGHUP   recorded for the front end, which lets the program end
//                             through its own exit path; a third one ends the process
//   SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and every other signal that ends a
//   process by default (SIGUSR1, SIGALRM, SIGXCPU, real-time signals, ...), unless it was
//   ignored when the program started
//                             terminal restored, then the signal's own action
//   SIGTSTP                   terminal restored, process stopped; on SIGCONT raw modes come
//                             back and a full redraw is asked for
//   SIGWINCH                  a resize is recorded
#include <string_view>

namespace frontends::term::tty {

struct Size {
    int cols = 0;
    int rows = 0;
};

// Size of the terminal on fd, {0, 0} when it is not a terminal.
Size size_of(int fd);

// Saves the modes of in_fd, switches it to raw input (signals from the keyboard kept),
// writes enter_seq to out_fd and installs the handlers. restore_seq is written on every
// way out. Returns false when in_fd is not a terminal.
bool enter(int in_fd, int out_fd, std::string_view enter_seq, std::string_view restore_seq);
// Replaces the bytes written on restore (at most 1 KiB).
void set_restore_sequence(std::string_view restore_seq);
// The bytes written before the modes are restored for a suspension (Ctrl-Z).
void set_suspend_sequence(std::string_view suspend_seq);
// Writes the restore bytes and puts the saved modes back. Idempotent; signal-safe.
void restore() noexcept;
// restore() and the default signal actions back.
void leave() noexcept;
bool active();

// Writes all bytes to out_fd; false when the terminal is gone (hang-up, closed).
bool write_all(int fd, std::string_view bytes);

// Recorded events, each reported once.
int take_stop_signal();  // SIGINT, SIGTERM or SIGHUP, 0 when none
bool take_redraw();      // resumed after a stop
bool take_resize();

} // namespace frontends::term::tty
