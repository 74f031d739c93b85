#pragma once
// The runner's side of the machine's yield points: the front end is pumped and paced, the
// key script is typed, timed dumps are written and --max-ms ends the run.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/run/dumps.hpp"
#include "frontends/companion.hpp"
#include "frontends/frontend.hpp"
#include "frontends/run/keyscript.hpp"
#include "frontends/run/options.hpp"
#include "frontends/run/recorder.hpp"
#include "pc/machine.hpp"
#include "pc/render.hpp"

namespace frontends {

class RunHost final : public pc::Host {
public:
    RunHost(Frontend& frontend, RunOptions& options, std::optional<std::int64_t> max_ms,
            std::string program_name = {});
    // Calls the companion at every yield point, lets it take the person's keys and shows
    // what it says. Call before the run; none by default.
    void set_companion(pc::Machine& m, Companion* companion);

    void pass_time(pc::Machine& m, std::int64_t until_ns) override;
    void frame(pc::Machine& m) override;
    // The clock stops at a pause's end, a timed dump and --max-ms, so each happens on time.
    std::int64_t next_deadline_ns(const pc::Machine& m) override;

    // Writes every dump due now (timed ones whose time has come, or, with at_end, the
    // untimed ones). Failures are collected in errors().
    void write_dumps(const pc::Machine& m, const RunStatus& status, bool at_end);
    const std::vector<std::string>& errors() const { return errors_; }
    bool stopped_by_max() const { return stopped_by_max_; }
    // Completes the recordings, telling say about each that is still being encoded; one
    // line for each that failed.
    std::vector<std::string> finish_recordings(const std::function<void(const std::string&)>& say = {});
    // Timed dumps whose time the run never reached.
    std::vector<const DumpRequest*> unreached() const;

private:
    void check_max(const pc::Machine& m);
    // Ctrl+Shift+F5 in the window: NAME-DATE-TIME.mp4 in the current directory, on and off.
    void toggle_recording();

    bool shown(const pc::Machine& m) const;

    Frontend& frontend_;
    Companion* companion_ = nullptr;
    StatusLines status_;  // what the front end shows now
    std::vector<DumpRequest> dumps_;
    std::vector<bool> written_;
    ScriptFeeder feeder_;
    std::optional<std::int64_t> max_ns_;
    std::int64_t start_ns_ = 0;  // --start-at: until then the run is neither paced nor shown
    std::vector<std::string> errors_;
    pc::Image image_;
    Recorder recorder_;
    std::string program_name_;
    int record_width_, record_height_;
    std::unique_ptr<Recorder> asked_recorder_;  // started from the front end
    std::vector<std::unique_ptr<Recorder>> closed_recorders_;  // stopped, maybe still encoding
    bool stopped_by_max_ = false;
};

} // namespace frontends
