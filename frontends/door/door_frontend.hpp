#pragma once
// The door: the form for one caller of a bulletin board, on the connection that the board
// software hands over (standard input and output, or a telnet socket named by DOOR32.SYS).
// What the caller sees is the text screen in code page 437 and ANSI-BBS colours, sent cell
// by cell as it changes; what the caller types reaches the PC as keys of the US keyboard.
//
// Fades are palette changes, which a BBS terminal has no way to show: while the palette is
// a dimmed copy of the standard one, the caller keeps the last full-colour picture; a
// palette gone black is an erased screen; the next full-colour picture is sent whole.
// A hang-up, a signal to end and a caller idle past the limit end the run as Ctrl-Break
// does, so that the form stops through its own exit path.
#include <signal.h>
#include <termios.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontends/door/ansi_bbs.hpp"
#include "frontends/door/bbs_keys.hpp"
#include "frontends/door/telnet.hpp"
#include "frontends/frontend.hpp"
#include "frontends/pacer.hpp"
#include "frontends/terminal/output_thread.hpp"
#include "pc/video.hpp"

namespace frontends::door {

struct Connection {
    int in_fd = 0;
    int out_fd = 1;
    bool telnet = false;  // a raw socket: telnet commands are negotiated and filtered
    std::int64_t idle_limit_ns = 5LL * 60 * 1'000'000'000;
};

// How the caller sees the text screen: false while a fade is under way (the caller keeps
// what was shown before).
bool caller_screen(const pc::Machine& m, BbsScreen& out);

class DoorFrontend final : public Frontend {
public:
    DoorFrontend(FrontendConfig config, Connection connection);
    ~DoorFrontend() override;

    bool realtime() const override { return true; }
    void open(pc::Machine& m) override;
    void present(const pc::Machine& m) override;
    void pump(pc::Machine& m) override;
    void sleep_until(pc::Machine& m, std::int64_t t_ns) override;
    void close(const pc::Machine& m, int exit_code) noexcept override;

private:
    void draw(const pc::Machine& m, bool final_frame);
    void send(std::string_view data);       // telnet: FFh doubled
    void send_raw(std::string bytes);
    void read_input(pc::Machine& m, std::int64_t timeout_ns);
    void handle_events(pc::Machine& m);
    void stop(pc::Machine& m, std::string reason);
    void restore_host() noexcept;

    FrontendConfig config_;
    Connection conn_;
    Telnet telnet_;
    BbsKeyDecoder decoder_;
    AnsiBbsWriter writer_;
    BbsScreen screen_;
    pc::VideoWatcher watcher_{false};  // the client blinks its own cursor
    std::unique_ptr<term::OutputThread> output_;
    std::string out_;
    std::vector<term::KeyEvent> keys_;
    SteadyClock wall_clock_;
    Pacer pacer_{wall_clock_};
    std::int64_t last_read_ns_ = 0;
    std::int64_t last_input_ns_ = 0;
    std::int64_t stop_ns_ = 0;
    std::string stop_reason_;
    bool opened_ = false;
    bool closed_ = false;
    bool input_dead_ = false;
    bool stopping_ = false;
    bool frozen_ = false;  // the caller is gone or was let go: nothing more is drawn
    bool asked_bright_ = false;
    bool tty_saved_ = false;
    termios saved_tty_{};
    bool signals_installed_ = false;
    std::array<struct sigaction, 3> saved_actions_{};
};

} // namespace frontends::door
