#pragma once
// The runner's side of the machine's yield points: the front end is pumped and paced, the
// key script is typed, timed dumps are written and --max-ms ends the run.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/dumps.hpp"
#include "frontends/frontend.hpp"
#include "frontends/keyscript.hpp"
#include "frontends/options.hpp"
#include "pc/machine.hpp"

namespace frontends {

class RunHost final : public pc::Host {
public:
    RunHost(Frontend& frontend, RunOptions& options, std::optional<std::int64_t> max_ms);

    void pass_time(pc::Machine& m, std::int64_t until_ns) override;
    void frame(pc::Machine& m) override;
    // The clock stops at a pause's end, a timed dump and --max-ms, so each happens on time.
    std::int64_t next_deadline_ns(const pc::Machine& m) override;

    // Writes every dump due now (timed ones whose time has come, or, with at_end, the
    // untimed ones). Failures are collected in errors().
    void write_dumps(const pc::Machine& m, const RunStatus& status, bool at_end);
    const std::vector<std::string>& errors() const { return errors_; }
    bool stopped_by_max() const { return stopped_by_max_; }
    // Timed dumps whose time the run never reached.
    std::vector<const DumpRequest*> unreached() const;

private:
    void check_max(const pc::Machine& m);

    Frontend& frontend_;
    std::vector<DumpRequest> dumps_;
    std::vector<bool> written_;
    ScriptFeeder feeder_;
    std::optional<std::int64_t> max_ns_;
    std::vector<std::string> errors_;
    pc::Image image_;
    bool stopped_by_max_ = false;
};

} // namespace frontends
