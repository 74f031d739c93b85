#pragma once
// Key scripts: what --keys types.
//
//   abc AZ !?    printable ASCII types itself on a US layout (Shift pressed where needed)
//   {Enter}      a named key (names are case-insensitive; the list is in frontends/keyboard)
//   {wait:N}     N ms of virtual time pass before the next key
//   {{ }}        a literal brace
//
// Each key becomes the scan code set 1 bytes a keyboard sends for pressing and releasing it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.hpp"

namespace frontends {

struct ScriptStep {
    std::int64_t wait_ms = 0;  // > 0: a pause; the stroke is then empty
    pc::KeyStroke stroke;
};

// A script that cannot be read: position is the 1-based character where the fault lies.
struct KeyScriptError {
    std::size_t position = 0;
    std::string message;
};

// Throws KeyScriptError.
std::vector<ScriptStep> parse_key_script(std::string_view script);

// Feeds a parsed script into a machine, one key at a time: a key is pressed once the previous
// one has left the BIOS buffer (or never went in) and any pause before it has passed. A pause
// starts counting at the first yield point at which the key before it is gone.
class ScriptFeeder {
public:
    explicit ScriptFeeder(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}
    // Called at every yield point.
    void feed(pc::Machine& m);
    bool done() const { return next_ >= steps_.size(); }
    // When the pause under way ends; none when no pause is counting.
    std::optional<std::int64_t> pause_end_ns() const;

private:
    std::vector<ScriptStep> steps_;
    std::size_t next_ = 0;
    std::int64_t wait_started_ns_ = -1;  // when the pause at next_ began, -1 before that
};

} // namespace frontends
