#pragma once
// A front end shows the machine's video state and feeds it keys and time. The programs
// never see which one runs them.
#include <cstdint>
#include <memory>
#include <string>

#include "frontends/contract.hpp"

namespace pc { class Machine; }

namespace frontends {

struct FrontendConfig {
    std::string program_name;       // window title, messages
    CloseAction close_action = CloseAction::CtrlBreak;
    std::string scale_mode = "aspect";  // window: aspect | integer | stretch
    bool exit_at_end = false;           // window: close when the program ends (--exit-at-end)
    std::string dropfile;               // door: the DOOR32.SYS to read (--dropfile); empty: standard I/O
    int idle_minutes = 5;               // door: a caller who types nothing this long is let go (--idle)
};

struct StatusLines {
    std::string title;   // e.g. "frame 1234  scroll 567/2048"
    std::string screen;  // e.g. a refused source's message; shown until it is cleared
    bool operator==(const StatusLines&) const = default;
};

class Frontend {
public:
    virtual ~Frontend() = default;
    // True when the virtual clock is tied to the wall clock.
    virtual bool realtime() const = 0;
    // Called once, before the program runs; may throw StartupError.
    virtual void open(pc::Machine&) {}
    // A new frame is complete (a retrace began).
    virtual void present(const pc::Machine& m) = 0;
    // Collect host input and queue keys (Machine::queue_key). Called at every yield point.
    virtual void pump(pc::Machine& m) = 0;
    // Wait until the virtual clock may reach t_ns. Headless returns at once.
    virtual void sleep_until(pc::Machine& m, std::int64_t t_ns) = 0;
    // The run is over: restore the host (terminal modes, window). Never throws.
    // The program has ended (m has no host any more). A window keeps showing the last screen
    // with the DOS prompt below it, as DOS would, until a key or a close; others return.
    virtual void linger(pc::Machine&, int /*exit_code*/) {}
    virtual void close(const pc::Machine& m, int exit_code) noexcept = 0;
    // The person asked to start or stop a recording of the run (the window's Ctrl+Shift+F5):
    // true once for each request.
    virtual bool take_record_toggle() { return false; }
    // A recording asked for that way started or stopped (the window says so in its title).
    virtual void recording_changed(bool) {}
    // After close: a note that must reach the person at the screen. Standard error has
    // it already; a window, which may have been started from a desktop, shows it too.
    virtual void notify(const std::string&) noexcept {}
    // What a companion of the run (the intro's watch mode) wants the person to see: a line
    // for the window's or terminal's title and a line over the picture; either empty for
    // none. Called only when it changes.
    virtual void show_status(const StatusLines&) {}
};

// The person asked to end the run (closed the window, the terminal went away, a signal to
// end): the same for every front end. With CloseAction::ExitZero the run ends here; with
// CtrlBreak the program is sent Ctrl-Break and ends through its own exit path.
void end_requested(pc::Machine& m, CloseAction action);

} // namespace frontends
