/*
 * Runs the PC program for a BBS caller whose connection is standard I/O or a telnet socket. open
 * switches the connection to blocking raw mode, installs the stop-signal handlers, starts an
 * output thread and asks the client about bright backgrounds. present turns the text screen into a
 * BbsScreen through caller_screen, and AnsiBbsWriter sends only what changed. pump and sleep_until
 * poll for input, decode keys into set-1 strokes, and let handle_events turn a signal, a hang-up
 * or an idle caller into a Ctrl-Break stop. If the program does not end within the grace time,
 * RunStopped is thrown. close sends the last frame, gives the cursor back to the board and
 * restores the terminal and the signal handlers.
 */
#include "frontends/door/door_frontend.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "frontends/door/dropfile.hpp"
#include "frontends/factory.hpp"
#include "frontends/terminal/keys.hpp"
#include "frontends/terminal/screen_writer.hpp"
#include "pc/machine.hpp"

namespace frontends::door {
namespace {

// pump reads input when this much time has passed since the last read, even if no one is sleeping.
constexpr std::int64_t kReadIntervalNs = 2'000'000;     // input is looked at this often at least
// When a stop has not ended the program within 5 s, handle_events throws RunStopped 255.
constexpr std::int64_t kStopGraceNs = 5'000'000'000;    // for the program to end after a stop
constexpr std::int64_t kNsPerMinute = 60'000'000'000;
// saved_actions_ follows this order, so restore_host puts each old handler back on the signal it
// came from.
constexpr std::array<int, 3> kStopSignals{SIGHUP, SIGTERM, SIGINT};

// The 16 text colours of the standard palette, as a BBS terminal shows them.
constexpr std::array<std::uint32_t, 16> kStandard{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Only the handler sets this. handle_events reads it, and open resets it.
volatile sig_atomic_t g_stop_signal = 0;

extern "C" void on_stop_signal(int sig) { g_stop_signal = sig; }

int channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// Picks the standard colour with the smallest squared RGB distance; on a tie the lower index wins.
// For 0x808080, light grey 0xAAAAAA is 42 away per channel (5292) and dark grey 0x555555 is 43
// away (5547), so 7 is chosen.
std::uint8_t nearest_colour(std::uint32_t rgb) {
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < 16; ++i) {
        long d = 0;
        for (const int shift : {16, 8, 0}) {
            const long delta = channel(rgb, shift) - channel(kStandard[static_cast<std::size_t>(i)], shift);
            d += delta * delta;
        }
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// True when no channel of any entry is above its standard value. A black palette passes too, which
// is why caller_screen tests for lit and black first.
bool dimmed_standard(const std::array<std::uint32_t, 16>& colours) {
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (const int shift : {16, 8, 0})
            if (channel(colours[i], shift) > channel(kStandard[i], shift)) return false;
    return true;
}

} // namespace

// Returning false means the caller keeps the last picture sent: this happens in graphics mode and
// during a fade.
bool caller_screen(const pc::Machine& m, BbsScreen& out) {
    if (pc::graphics_mode(m)) return false;
    const std::array<std::uint32_t, 16> colours = pc::text_colours(m);
    const bool lit = colours == kStandard;
    const bool black = std::all_of(colours.begin(), colours.end(), [](std::uint32_t c) { return c == 0; });
    if (!lit && !black && dimmed_standard(colours)) return false;  // a fade: keep the last look
    // A black palette becomes a blank screen with the cursor hidden, which the writer sends as a
    // single erase.
    if (black) {
        out.cells.fill(BbsCell{' ', 0, 0});
        out.cursor_visible = false;
        return true;
    }
    // The standard palette maps each index to itself. Any other palette maps each entry to its
    // nearest standard colour.
    std::array<std::uint8_t, 16> look{};
    for (std::size_t i = 0; i < look.size(); ++i)
        look[i] = lit ? static_cast<std::uint8_t>(i) : nearest_colour(colours[i]);
    pc::TextPage page;
    pc::text_page(m, page);
    for (std::size_t i = 0; i < out.cells.size(); ++i) {
        const pc::TextCell& c = page.cells[i];
        // Blinking text is shown steady: a client with bright backgrounds has no blink.
        out.cells[i] = BbsCell{c.ch, look[c.fg], look[c.bg]};
    }
    out.cursor_visible = page.cursor.enabled;
    out.cursor_col = page.cursor.col;
    out.cursor_row = page.cursor.row;
    return true;
}

DoorFrontend::DoorFrontend(FrontendConfig config, Connection connection)
    : config_(std::move(config)), conn_(connection) {}

// The output thread is released before the terminal settings and the signal handlers are given
// back.
DoorFrontend::~DoorFrontend() {
    output_.reset();
    restore_host();
}

// Both close and the destructor call this. The flags make sure the second call does nothing.
void DoorFrontend::restore_host() noexcept {
    if (tty_saved_) {
        ::tcsetattr(conn_.in_fd, TCSANOW, &saved_tty_);
        tty_saved_ = false;
    }
    if (signals_installed_) {
        for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &saved_actions_[i], nullptr);
        signals_installed_ = false;
    }
}

void DoorFrontend::open(pc::Machine&) {
    // The board may hand over a non-blocking socket; the writer waits for a slow caller.
    for (const int fd : {conn_.in_fd, conn_.out_fd}) {
        const int flags = ::fcntl(fd, F_GETFL);
        // Only O_NONBLOCK is cleared; all other flags are kept.
        if (flags >= 0 && (flags & O_NONBLOCK) != 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    // A terminal (a board that runs its doors on a pseudo-terminal): every byte as typed,
    // nothing echoed or translated, no signals from the caller's keys.
    if (::isatty(conn_.in_fd) == 1 && ::tcgetattr(conn_.in_fd, &saved_tty_) == 0) {
        termios raw = saved_tty_;
        ::cfmakeraw(&raw);
        // tty_saved_ is set only when raw mode took effect, so restore_host undoes only what was
        // actually changed.
        if (::tcsetattr(conn_.in_fd, TCSANOW, &raw) == 0) tty_saved_ = true;
    }
    // Clears a signal left over from an earlier run.
    g_stop_signal = 0;
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &sa, &saved_actions_[i]);
    signals_installed_ = true;

    // send_raw does nothing until this exists, so nothing is sent before open.
    output_ = std::make_unique<term::OutputThread>(conn_.out_fd);
    opened_ = true;
    if (conn_.telnet) send_raw(telnet_.greeting());
    // Asks whether the client has bright backgrounds; the answer may come at any time.
    send_raw("\x1b[<c");
    // The first update clears the caller's screen and paints it in full.
    writer_.forget();
    // The idle limit is counted from open.
    last_read_ns_ = last_input_ns_ = wall_clock_.now_ns();
}

// Empty data is dropped, and so is data sent before open or after close.
void DoorFrontend::send_raw(std::string bytes) {
    if (!output_ || bytes.empty()) return;
    output_->send(bytes);
}

// On telnet, screen data goes through Telnet::escape. Protocol replies go through send_raw as they
// are.
void DoorFrontend::send(std::string_view data) {
    if (!conn_.telnet) {
        send_raw(std::string(data));
        return;
    }
    std::string escaped;
    Telnet::escape(data, escaped);
    send_raw(std::move(escaped));
}

// A final frame skips both the change check and the busy check, so the last screen is always sent.
void DoorFrontend::draw(const pc::Machine& m, bool final_frame) {
    if (frozen_ || !output_ || output_->dead()) return;
    pc::ChangedRows rows;
    if (!final_frame && !watcher_.update(m, rows)) return;
    // The caller has not yet taken the last frame: this one is skipped, the next carries it.
    if (!final_frame && output_->busy()) {
        watcher_.forget();
        return;
    }
    // If there is nothing to show (graphics mode or a fade), nothing is sent.
    if (!caller_screen(m, screen_)) return;
    out_.clear();
    writer_.update(screen_, out_);
    if (!out_.empty()) send(out_);
}

void DoorFrontend::present(const pc::Machine& m) {
    if (!opened_ || closed_) return;
    draw(m, false);
}

// A timeout of 0 checks for input without waiting.
void DoorFrontend::read_input(pc::Machine& m, std::int64_t timeout_ns) {
    last_read_ns_ = wall_clock_.now_ns();
    // Splits nanoseconds for ppoll: 1'500'000'000 becomes 1 s and 500'000'000 ns.
    const timespec ts{static_cast<time_t>(timeout_ns / 1'000'000'000), static_cast<long>(timeout_ns % 1'000'000'000)};
    // With dead input the wait still takes its time, so sleep_until keeps its pace.
    if (input_dead_) {
        if (timeout_ns > 0) ::nanosleep(&ts, nullptr);
        return;
    }
    pollfd p{conn_.in_fd, POLLIN, 0};
    const int n = ::ppoll(&p, 1, &ts, nullptr);
    const std::int64_t now_ms = wall_clock_.now_ns() / 1'000'000;
    if (n == 1) {
        ssize_t got = 0;
        if ((p.revents & POLLIN) != 0) {
            char buf[4096];
            got = ::read(conn_.in_fd, buf, sizeof buf);
            if (got > 0) {
                std::string_view bytes(buf, static_cast<std::size_t>(got));
                std::string data, reply;
                if (conn_.telnet) {
                    // Telnet commands are split off from the data. Their answers go back at once,
                    // and only the data goes on to the key decoder.
                    telnet_.receive(bytes, data, reply);
                    send_raw(std::move(reply));
                    bytes = data;
                }
                if (!bytes.empty()) {
                    // Only data bytes reset the idle clock; telnet negotiation alone does not.
                    last_input_ns_ = wall_clock_.now_ns();
                    decoder_.feed(bytes, now_ms, keys_);
                }
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                input_dead_ = true;  // end of input, a closed socket, a hung-up terminal
            }
        }
        // A hang-up or an error with nothing left to read also ends the input.
        if (got <= 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) input_dead_ = true;
    }
    // Runs on every call, so a lone Esc comes out once its wait has passed, even when no more
    // bytes arrive.
    decoder_.expire(now_ms, keys_);
    // Happens at most once: after this the writer reports bright backgrounds. Turning them on
    // makes the writer forget its screen, and forgetting the watcher forces a full redraw in the
    // new colours.
    if (decoder_.take_bright_backgrounds() && !writer_.bright_backgrounds()) {
        send("\x1b[?33h");  // blink becomes bright background
        writer_.set_bright_backgrounds(true);
        watcher_.forget();
    }
    // Each decoded key becomes the set-1 bytes of one stroke, queued on the machine in order.
    for (const term::KeyEvent& k : keys_) m.queue_key(pc::KeyStroke{term::set1_bytes(k)});
    keys_.clear();
}

// Records when the stop began and why. It then asks for the end as Ctrl-Break, so the program can
// leave through its own exit path.
void DoorFrontend::stop(pc::Machine& m, std::string reason) {
    stopping_ = true;
    stop_ns_ = wall_clock_.now_ns();
    stop_reason_ = std::move(reason);
    end_requested(m, CloseAction::CtrlBreak);
}

// Only the first cause of a stop counts; after that, this method only checks whether the grace
// time has run out.
void DoorFrontend::handle_events(pc::Machine& m) {
    const std::int64_t now = wall_clock_.now_ns();
    if (!stopping_) {
        if (const int sig = g_stop_signal; sig != 0) {
            // A hang-up of the terminal, or the board ending the door.
            frozen_ = sig == SIGHUP;
            stop(m, "stopped by signal " + std::to_string(sig));
        } else if (input_dead_ || (output_ && output_->dead())) {
            frozen_ = true;
            stop(m, "the caller hung up");
        } else if (now - last_input_ns_ > conn_.idle_limit_ns) {
            // Rounds up to whole minutes: a limit of 90 s reads as 2 minutes.
            const std::int64_t minutes = (conn_.idle_limit_ns + kNsPerMinute - 1) / kNsPerMinute;
            std::string notice = "No key for " + std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes") +
                                 ": the application ends here, nothing is saved.";
            // Cut or padded to 79 characters, so the notice on the last row never reaches column
            // 80.
            notice.resize(kCols - 1, ' ');
            send("\x1b[0m\x1b[25;1H" + notice);
            // The notice must reach the caller before drawing stops; freezing the output keeps the
            // next frames from overwriting it.
            if (output_) output_->drain();
            frozen_ = true;
            stop(m, "the caller was idle for " + std::to_string(minutes) + " min");
        }
    }
    if (stopping_ && now - stop_ns_ > kStopGraceNs) throw RunStopped{255, stop_reason_};
}

// Checks for a stop first, then reads input if the last read is at least 2 ms old.
void DoorFrontend::pump(pc::Machine& m) {
    if (!opened_ || closed_) return;
    handle_events(m);
    if (wall_clock_.now_ns() - last_read_ns_ >= kReadIntervalNs) read_input(m, 0);
}

void DoorFrontend::sleep_until(pc::Machine& m, std::int64_t t_ns) {
    if (!opened_ || closed_) return;
    pacer_.follow(m.now_ns());  // starts the clock at the first wait
    // When the run is behind, input is read once and the method returns at once, without waiting.
    const bool let_go = pacer_.let_go_if_behind(t_ns);
    for (;;) {
        handle_events(m);
        const std::int64_t now = pacer_.now_ns();
        const std::int64_t left = pacer_.due_ns(t_ns) - now;
        if (let_go || left <= 0) {
            read_input(m, 0);
            return;
        }
        std::int64_t wait = left;
        // A pending Esc shortens the wait to 1 ms past its deadline, so it is decoded on time. A
        // deadline 250 ms away gives a wait of at most 251 ms.
        if (const auto esc = decoder_.deadline_ms())
            wait = std::min(wait, std::max<std::int64_t>(*esc * 1'000'000 - now, 0) + 1'000'000);
        // Waits are capped just under one second, so signals and the idle limit are checked at
        // least once a second.
        read_input(m, std::min<std::int64_t>(wait, 999'999'999));
    }
}

void DoorFrontend::close(const pc::Machine& m, int) noexcept {
    if (!opened_ || closed_) return;
    closed_ = true;
    try {
        // A frozen or dead connection gets no last frame, but it is still drained and restored
        // below.
        if (!frozen_ && output_ && !output_->dead()) {
            draw(m, true);
            // The board goes on where the program left the cursor, in its own colours.
            const pc::TextCursor cursor = pc::text_cursor(m);
            // A cursor below the last row is put at the start of row 25.
            const int row = std::min(cursor.row, kRows - 1);
            const int col = cursor.row < kRows ? cursor.col : 0;
            std::string tail = "\x1b[0m";
            // Undoes the switch from blink to bright background made in read_input.
            if (writer_.bright_backgrounds()) tail += "\x1b[?33l";
            term::append_cursor_position(tail, col, row);
            tail += "\x1b[?25h";
            send(tail);
        }
        if (output_) output_->drain();
    } catch (...) {
        // Nothing more reaches the caller; the host is restored below all the same.
    }
    output_.reset();
    restore_host();
    // Prints to standard error only when this front end stopped the run.
    if (!stop_reason_.empty())
        std::fprintf(stderr, "%s: %s; the run was ended as by Ctrl-Break\n", config_.program_name.c_str(),
                     stop_reason_.c_str());
}

} // namespace frontends::door

namespace frontends {

std::unique_ptr<Frontend> make_door(const FrontendConfig& config) {
    door::Connection c;
    std::int64_t minutes = config.idle_minutes;
    if (!config.dropfile.empty()) {
        door::DropFile d;
        try {
            d = door::read_door32(config.dropfile);
        } catch (const door::DropFileError& e) {
            // A bad drop file ends the run with kExitUsage.
            throw StartupError{kExitUsage, e.message};
        }
        const std::string where = "the drop file " + config.dropfile;
        if (d.emulation == 0)
            throw StartupError{kExitUsage, where + " says the caller's terminal is ASCII only (emulation 0); "
                                                   "the form needs ANSI"};
        switch (d.comm) {
        case door::CommType::Serial:
            throw StartupError{kExitUsage, where + " names a serial line (communication type 1), which the door "
                                                   "does not serve: use type 2 (a telnet socket) or 0 (standard I/O)"};
        case door::CommType::Telnet: {
            struct stat st {};
            // The handle has to be an open socket that this process already holds.
            if (::fstat(d.handle, &st) != 0 || !S_ISSOCK(st.st_mode))
                throw StartupError{kExitUsage, where + " names socket handle " + std::to_string(d.handle) +
                                                   ", which is no socket open in this process"};
            c.in_fd = c.out_fd = d.handle;
            c.telnet = true;
            break;
        }
        // With a local line the connection stays on standard input and output.
        case door::CommType::Local:
            break;
        }
        // The caller's time left bounds the wait for a key too.
        minutes = std::min<std::int64_t>(minutes, std::max(d.minutes_left, 1));
    }
    // F_GETFD fails on a descriptor that is not open, so a missing connection is caught before the
    // run starts.
    if (::fcntl(c.in_fd, F_GETFD) < 0 || ::fcntl(c.out_fd, F_GETFD) < 0)
        throw StartupError{kExitUsage, "the door needs the caller's connection on standard input and output"};
    c.idle_limit_ns = minutes * 60'000'000'000;
    return std::make_unique<door::DoorFrontend>(config, c);
}

} // namespace frontends
