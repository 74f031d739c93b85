// Key scripts (--keys): any text either parses into steps or is refused with a one-line
// message at a position inside the script; parsed steps are typed into a machine whose
// program reads every key through int 16h, for a bounded stretch of virtual time.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontends/run/keyscript.hpp"
#include "fuzz/fuzz_check.hpp"
#include "pc/machine.hpp"
#include "pc/pc.hpp"

namespace {

constexpr std::uint64_t kMaxFrames = 700;  // 10 s of virtual time
constexpr std::int64_t kMaxWaitMs = 1'000'000'000;

struct OutOfTime {};

// Types the script as the runner does and ends the run after kMaxFrames.
class ScriptHost final : public pc::Host {
public:
    explicit ScriptHost(std::vector<frontends::ScriptStep> steps) : feeder_(std::move(steps)) {}
    void pass_time(pc::Machine& m, std::int64_t) override {
        if (m.frames() >= kMaxFrames) throw OutOfTime{};
        feeder_.feed(m);
    }
    void frame(pc::Machine&) override {}
    std::int64_t next_deadline_ns(const pc::Machine&) override { return feeder_.pause_end_ns().value_or(INT64_MAX); }
    bool done() const { return feeder_.done(); }

private:
    frontends::ScriptFeeder feeder_;
};

// Press and release bytes come in pairs: every make code has its break code.
bool balanced(const pc::KeyStroke& k) {
    int makes = 0, breaks = 0;
    for (const std::uint8_t b : k.bytes) {
        if (b == 0xE0) continue;
        (b & 0x80 ? breaks : makes) += 1;
        if (std::find(k.bytes.begin(), k.bytes.end(), static_cast<std::uint8_t>(b | 0x80)) == k.bytes.end()) return false;
    }
    return makes == breaks && makes > 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static pc::Machine machine;
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    std::vector<frontends::ScriptStep> steps;
    try {
        steps = frontends::parse_key_script(script);
    } catch (const frontends::KeyScriptError& e) {
        fuzz::require_one_line(e.message, "parse_key_script");
        fuzz::require(e.position >= 1 && e.position <= size + 1, "the error position lies inside the script");
        return 0;
    }

    std::size_t strokes = 0;
    for (const auto& s : steps) {
        if (s.wait_ms > 0) {
            fuzz::require(s.wait_ms <= kMaxWaitMs && s.stroke.bytes.empty(), "a pause is a pause only, of at most 1e9 ms");
        } else {
            fuzz::require(s.wait_ms == 0 && balanced(s.stroke), "a key is a press and a release");
            ++strokes;
        }
    }
    // A script without braces types each of its characters, as itself.
    const bool plain = script.find_first_of("{}") == std::string_view::npos;
    if (plain) fuzz::require(strokes == size, "one key a character");

    machine.reset();
    pc::Machine::Binding binding(machine);
    ScriptHost host(std::move(steps));
    machine.set_host(&host);
    std::string typed;
    bool finished = false;
    try {
        for (;;) {
            pc::Regs r;
            r.ax = 0x0100;
            pc::int16(r);
            if (r.zero) {
                if (host.done() && machine.key_queue_empty() && !machine.key_in_flight()) {
                    finished = true;
                    break;
                }
                continue;  // repeated empty polls let time pass
            }
            r.ax = 0x0000;
            pc::int16(r);
            typed += static_cast<char>(r.ax & 0xFF);
        }
    } catch (const OutOfTime&) {
    }
    machine.set_host(nullptr);

    fuzz::require(typed.size() <= strokes, "at most one BIOS key a stroke");
    if (plain && finished) fuzz::require(typed == script, "int 16h reads the characters of the script");
    return 0;
}
