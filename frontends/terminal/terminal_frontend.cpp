#include "frontends/terminal/terminal_frontend.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "frontends/factory.hpp"
#include "frontends/terminal/glyphs.hpp"
#include "frontends/terminal/status_line.hpp"
#include "pc/machine.hpp"

namespace frontends::term {
namespace {

constexpr std::int64_t kReadIntervalNs = 2'000'000;  // input is looked at this often at least
constexpr std::int64_t kStopGraceNs = 3'000'000'000;  // for the program to end after a signal
constexpr char kDefaultKeypadOn[] = "\x1b[?1h\x1b=";
constexpr char kDefaultKeypadOff[] = "\x1b[?1l\x1b>";

} // namespace

std::string too_small_message(tty::Size size) {
    return "needs a terminal of at least " + std::to_string(kTextCols) + "x" + std::to_string(kTextRows) +
           " characters; this one has " + std::to_string(size.cols) + "x" + std::to_string(size.rows) +
           ". Enlarge it and start again, or run with --headless.";
}

std::string shrunk_message(const std::string& program, tty::Size size) {
    const std::string text = program + " needs a terminal of at least " + std::to_string(kTextCols) + "x" +
                             std::to_string(kTextRows) + " characters; this one has " + std::to_string(size.cols) +
                             "x" + std::to_string(size.rows) + ". Enlarge it: the program waits and then goes on where it stands.";
    // Wrapped at spaces to the terminal's width; a word longer than a line is cut.
    const std::size_t width = static_cast<std::size_t>(std::max(size.cols, 1));
    std::string out, line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\r\n";
            line.clear();
        }
        while (word.size() > width) {
            out += word.substr(0, width) + "\r\n";
            word.erase(0, width);
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

void TerminalFrontend::set_suspend_place(bool graphics) {
    if (suspend_graphics_ == static_cast<int>(graphics)) return;
    suspend_graphics_ = graphics;
    // Text: below the form's 25 rows; mode 13h fills the terminal: its last row.
    tty::set_suspend_sequence(graphics ? "\x1b[0m\x1b[999;1H\r\n" : "\x1b[0m\x1b[25;1H\r\n");
}

TerminalFrontend::TerminalFrontend(FrontendConfig config, TerminalDescription description, int in_fd, int out_fd)
    : config_(std::move(config)),
      description_(std::move(description)),
      in_fd_(in_fd),
      out_fd_(out_fd),
      decoder_(description_.keys),
      writer_(glyph_table()) {}

TerminalFrontend::~TerminalFrontend() {
    if (opened_ && !closed_) {
        output_.reset();
        tty::leave();
    }
}

std::int64_t TerminalFrontend::wall_ns() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - wall_start_).count();
}

void TerminalFrontend::open(pc::Machine&) {
    size_ = tty::size_of(out_fd_);
    if (size_.cols < kTextCols || size_.rows < kTextRows)
        throw StartupError{kExitUsage, too_small_message(size_)};
    const std::string keypad_on = description_.keypad_on.empty() ? kDefaultKeypadOn : description_.keypad_on;
    const std::string keypad_off = description_.keypad_off.empty() ? kDefaultKeypadOff : description_.keypad_off;
    // Entering: application keypad (keypad minus and plus have sequences of their own),
    // no automatic wrap (the last column is written like any other), cursor hidden.
    const std::string enter = keypad_on + "\x1b[?7l\x1b[?25l";
    // Leaving: CAN ends a sequence that a signal cut short, then the end of any
    // synchronized frame, default colours, keypad, wrap, cursor shape and visibility.
    const std::string restore = "\x18\x1b[?2026l\x1b[0m" + keypad_off + "\x1b[?7h\x1b[0 q\x1b[?25h";
    if (!tty::enter(in_fd_, out_fd_, enter, restore))
        throw StartupError{kExitUsage, "standard input is not a terminal"};
    set_suspend_place(false);
    opened_ = true;
    const char* term = std::getenv("TERM");
    titles_ = term && terminal_takes_titles(term);
    output_ = std::make_unique<OutputThread>(out_fd_);
    writer_.set_terminal_columns(size_.cols);
    forget_screen();
    wall_start_ = Clock::now();
    if (!status_.title.empty()) show_status(std::exchange(status_, StatusLines{}));  // set before the start
}

void TerminalFrontend::send(std::string bytes) {
    stats_.bytes += bytes.size();
    if (output_) output_->send(bytes);
}

void TerminalFrontend::write_stats() const {
    // VOK_TERMINAL_STATS=PATH: frame and byte counts of the run, for the benchmarks.
    const char* path = std::getenv("VOK_TERMINAL_STATS");
    if (path == nullptr || *path == '\0') return;
    if (std::FILE* f = std::fopen(path, "w")) {
        std::fprintf(f, "frames %llu\nwritten %llu\nskipped %llu\nbytes %llu\n",
                     static_cast<unsigned long long>(stats_.frames), static_cast<unsigned long long>(stats_.written),
                     static_cast<unsigned long long>(stats_.skipped), static_cast<unsigned long long>(stats_.bytes));
        std::fclose(f);
    }
}

void TerminalFrontend::forget_screen() {
    writer_.forget();
    text_watcher_.forget();
    below_shown_.clear();  // the terminal is cleared before it is painted again
}

void TerminalFrontend::write_screen(std::string& out) {
    // Text leaves the rows below its 25 free when the terminal has more; mode 13h fills
    // the terminal.
    const bool below = screen_.rows < size_.rows;
    const Screen* frame = &screen_;
    if (!below && !status_.screen.empty()) {
        framed_ = screen_;
        paint_status_row(framed_, framed_.rows - 1, status_.screen);
        frame = &framed_;
    }
    if (writer_.will_clear(*frame)) below_shown_.clear();
    writer_.update(*frame, out);
    const std::string& want = below ? status_.screen : std::string();
    if (want == below_shown_) return;
    out += status_row_bytes(size_.rows - 1, size_.cols, want);
    below_shown_ = want;
    writer_.forget_pen();
    writer_.forget_position();
    if (frame->cursor_visible)  // back where the program has it
        out += "\x1b[" + std::to_string(frame->cursor_row + 1) + ";" + std::to_string(frame->cursor_col + 1) + "H";
}

void TerminalFrontend::show_status(const StatusLines& status) {
    const bool title_changed = status.title != status_.title;
    status_ = status;
    if (!opened_ || closed_ || !output_ || output_->dead()) return;
    if (titles_ && title_changed) {
        // The terminal's own title is saved on its title stack first, where it has one.
        std::string bytes = title_pushed_ ? "" : "\x1b[22;2t";
        title_pushed_ = true;
        send(bytes + title_bytes(config_.program_name, status_.title));
    }
    // The last picture again, with the line changed; a picture of a size that the terminal
    // no longer has waits for the next frame.
    if (showing_message_ || screen_.cells.empty() || screen_.cols > size_.cols || screen_.rows > size_.rows) return;
    out_.clear();
    write_screen(out_);
    if (!out_.empty()) send(std::move(out_));
}

void TerminalFrontend::draw(const pc::Machine& m, bool final_frame) {
    if (!output_ || output_->dead()) return;
    if (size_.cols < kTextCols || size_.rows < kTextRows) {
        if (showing_message_) return;
        send("\x1b[0m\x1b[?25l\x1b[H\x1b[2J" + shrunk_message(config_.program_name, size_));
        showing_message_ = true;
        forget_screen();
        return;
    }
    showing_message_ = false;
    const bool graphics = pc::graphics_mode(m);
    set_suspend_place(graphics);
    pc::ChangedRows rows;
    if (!final_frame && !graphics && !text_watcher_.update(m, rows)) return;
    // The terminal has not yet taken the last frame: this one is skipped, the next one
    // carries its changes.
    if (!final_frame && output_->busy()) {
        ++stats_.skipped;
        text_watcher_.forget();  // the next frame draws, changed or not
        return;
    }
    if (graphics) {
        text_watcher_.forget();
        pc::render(m, image_);
        scaler_.scale(Picture{image_.width, image_.height, image_.pixels.data()}, size_.cols, size_.rows, screen_);
    } else {
        text_screen(m, screen_, !final_frame);
    }
    out_.clear();
    write_screen(out_);
    if (!out_.empty()) {
        stats_.bytes += out_.size();
        output_->send(out_);
        ++stats_.written;
    }
}

void TerminalFrontend::present(const pc::Machine& m) {
    if (!opened_ || closed_) return;
    ++stats_.frames;
    draw(m, false);
}

void TerminalFrontend::read_keys(pc::Machine& m, int timeout_ns) {
    if (input_dead_) {
        if (timeout_ns > 0) {
            const timespec ts{0, timeout_ns};
            nanosleep(&ts, nullptr);
        }
        return;
    }
    pollfd p{in_fd_, POLLIN, 0};
    const timespec ts{timeout_ns / 1'000'000'000, timeout_ns % 1'000'000'000};
    const int n = ::ppoll(&p, 1, &ts, nullptr);
    last_read_ns_ = wall_ns();
    if (n == 1) {
        ssize_t got = 0;
        if ((p.revents & POLLIN) != 0) {
            char buf[4096];
            got = ::read(in_fd_, buf, sizeof buf);
            if (got > 0)
                decoder_.feed(std::string_view(buf, static_cast<std::size_t>(got)), last_read_ns_ / 1'000'000, keys_);
            else if (got < 0 && (errno == EIO || errno == EBADF))
                input_dead_ = true;
        }
        // Hang-up or error: once what was sent before it is read, nothing more will come.
        // (In raw mode a read of nothing alone is no end of file.)
        if (got <= 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) input_dead_ = true;
    }
    decoder_.expire(last_read_ns_ / 1'000'000, keys_);
    for (const KeyEvent& k : keys_) m.queue_key(pc::KeyStroke{set1_bytes(k)});
    keys_.clear();
}

void TerminalFrontend::handle_events(pc::Machine& m) {
    int sig = tty::take_stop_signal();
    // A terminal that went away without a SIGHUP (its shell ignores hang-ups, or it was
    // never this process's controlling terminal) ends the run as a hang-up does.
    if (sig == 0 && stop_signal_ == 0 && (input_dead_ || (output_ && output_->dead()))) sig = SIGHUP;
    if (sig != 0) {
        // Ctrl-C is Ctrl-Break; a request to end from outside is too, so that the
        // program leaves through its own exit path.
        end_requested(m, config_.close_action);
        if (stop_signal_ == 0) stop_signal_ns_ = wall_ns();
        stop_signal_ = sig;
    }
    if (stop_signal_ != 0 && wall_ns() - stop_signal_ns_ > kStopGraceNs)
        throw RunStopped{128 + stop_signal_, "stopped by signal " + std::to_string(stop_signal_)};
    const bool resized = tty::take_resize();
    if (resized) {
        size_ = tty::size_of(out_fd_);
        writer_.set_terminal_columns(size_.cols);
        showing_message_ = false;
    }
    if (tty::take_redraw() || resized) {
        forget_screen();
        draw(m, false);
    }
}

void TerminalFrontend::pump(pc::Machine& m) {
    if (!opened_ || closed_) return;
    handle_events(m);
    if (wall_ns() - last_read_ns_ >= kReadIntervalNs) read_keys(m, 0);
}

void TerminalFrontend::sleep_until(pc::Machine& m, std::int64_t t_ns) {
    if (!opened_ || closed_) return;
    pacer_.follow(m.now_ns());  // starts the clock at the first wait
    // Far behind (stopped, suspended, a slow host): the clock goes on from here instead of
    // racing to catch up.
    const bool let_go = pacer_.let_go_if_behind(t_ns);
    for (;;) {
        handle_events(m);
        const std::int64_t left = pacer_.due_ns(t_ns) - pacer_.now_ns();
        if (let_go || left <= 0) {
            read_keys(m, 0);
            return;
        }
        std::int64_t wait = left;
        if (const auto esc = decoder_.deadline_ms())
            wait = std::min(wait, std::max<std::int64_t>(*esc * 1'000'000 - wall_ns(), 0) + 1'000'000);
        read_keys(m, static_cast<int>(std::min<std::int64_t>(wait, 999'999'999)));
    }
}

void TerminalFrontend::close(const pc::Machine& m, int) noexcept {
    if (!opened_ || closed_) return;
    closed_ = true;
    try {
        status_.screen.clear();  // the shell's screen keeps the program's last picture alone
        if (title_pushed_) send("\x1b[23;2t");
        if (size_.cols >= kTextCols && size_.rows >= kTextRows) {
            if (pc::graphics_mode(m)) {
                send("\x1b[0m\x1b[H\x1b[2J");
            } else {
                // The last screen stays; the shell goes on where the program left the
                // cursor, as DOS does.
                draw(m, true);
                const pc::TextCursor cursor = pc::text_cursor(m);
                const int row = std::min(cursor.row, kTextRows - 1);
                const int col = cursor.row < kTextRows ? cursor.col : 0;
                send("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H");
            }
        } else {
            send("\r\n");  // the shell starts below the message about the size
        }
        output_->drain();
    } catch (...) {
        // Nothing more can be shown; the modes are restored below all the same.
    }
    output_.reset();
    tty::leave();
    write_stats();
}

} // namespace frontends::term

namespace frontends {

std::unique_ptr<Frontend> make_terminal(const FrontendConfig& config) {
    if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1)
        throw StartupError{kExitUsage,
                           "the terminal front end needs a terminal on standard input and output; "
                           "use --headless otherwise"};
    const term::tty::Size size = term::tty::size_of(STDOUT_FILENO);
    if (size.cols < term::kTextCols || size.rows < term::kTextRows)
        throw StartupError{kExitUsage, term::too_small_message(size)};
    return std::make_unique<term::TerminalFrontend>(config, term::load_terminal_description(), STDIN_FILENO,
                                                    STDOUT_FILENO);
}

} // namespace frontends
