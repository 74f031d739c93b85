// Key script reader and feeder. Scan codes are those of scan code set 1 (the codes the
// keyboard controller hands to IRQ 1 on a PC/AT): break code = make code | 80h; the grey
// cursor block sends an E0h prefix before both.
#include "frontends/keyscript.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace frontends {
namespace {

// The byte sent first in a stroke that needs Shift; with the break bit set it is sent last.
constexpr std::uint8_t kLeftShift = 0x2A;
constexpr std::uint8_t kCtrl = 0x1D;
constexpr std::uint8_t kBreakBit = 0x80;
constexpr std::uint8_t kGreyPrefix = 0xE0;
// The cap keeps wait_ms * 1'000'000 in feed near 1e15 ns, far inside the range of int64.
constexpr std::int64_t kMaxWaitMs = 1'000'000'000;  // about 11.5 days of virtual time

struct Typed {
    std::uint8_t make = 0;  // 0: cannot be typed
    bool shift = false;
};

// US layout: the scan code of every printable ASCII character and whether it needs Shift.
constexpr std::array<Typed, 128> make_ascii_table() {
    // Value-initialised, so every character no row lists keeps make 0 and is refused by the
    // parser.
    std::array<Typed, 128> t{};
    // Gives consecutive scan codes from first to the positions of a key row. For example, row
    // "1234567890-=" from 0x02 puts '1' and '!' on 0x02 and '=' and '+' on 0x0D. shifted must be
    // at least as long as plain, since it is indexed by plain's positions.
    auto row = [&t](std::string_view plain, std::string_view shifted, std::uint8_t first) {
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const auto code = static_cast<std::uint8_t>(first + i);
            // A space in a row string means no character at that position, which is why the space
            // character itself is set apart below.
            if (plain[i] != ' ') t[static_cast<unsigned char>(plain[i])] = {code, false};
            if (shifted[i] != ' ') t[static_cast<unsigned char>(shifted[i])] = {code, true};
        }
    };
    row("1234567890-=", "!@#$%^&*()_+", 0x02);
    row("qwertyuiop[]", "QWERTYUIOP{}", 0x10);
    row("asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E);
    row("\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B);
    t[' '] = {0x39, false};
    return t;
}
// Built at compile time, so lookups need no start-up work.
constexpr auto kAscii = make_ascii_table();

struct NamedKey {
    std::string_view name;  // lower case
    std::uint8_t make;
    bool grey;   // E0h prefix
    bool shift;  // Shift held around it
};

// Names are stored in lower case because named_step compares them with the lowered input. "s-tab"
// is the same key as "tab" with Shift held around it.
constexpr NamedKey kNamed[] = {
    {"enter", 0x1C, false, false}, {"tab", 0x0F, false, false},  {"s-tab", 0x0F, false, true},
    {"esc", 0x01, false, false},   {"backspace", 0x0E, false, false},
    {"up", 0x48, true, false},     {"down", 0x50, true, false},  {"left", 0x4B, true, false},
    {"right", 0x4D, true, false},  {"home", 0x47, true, false},  {"end", 0x4F, true, false},
    {"ins", 0x52, true, false},    {"del", 0x53, true, false},   {"pgup", 0x49, true, false},
    {"pgdn", 0x51, true, false},   {"kp-", 0x4A, false, false},  {"kp+", 0x4E, false, false},
    {"f1", 0x3B, false, false},    {"f2", 0x3C, false, false},   {"f3", 0x3D, false, false},
    {"f4", 0x3E, false, false},    {"f5", 0x3F, false, false},   {"f6", 0x40, false, false},
    {"f7", 0x41, false, false},    {"f8", 0x42, false, false},   {"f9", 0x43, false, false},
    {"f10", 0x44, false, false},   {"f11", 0x57, false, false},  {"f12", 0x58, false, false},
};

// The byte order is Shift down, optional prefix, make, optional prefix, break, Shift up. A grey
// make of 0x48 gives E0 48 E0 C8, and with shift it becomes 2A E0 48 E0 C8 AA.
pc::KeyStroke stroke(std::uint8_t make, bool grey, bool shift) {
    pc::KeyStroke k;
    if (shift) k.bytes.push_back(kLeftShift);
    if (grey) k.bytes.push_back(kGreyPrefix);
    k.bytes.push_back(make);
    if (grey) k.bytes.push_back(kGreyPrefix);
    k.bytes.push_back(static_cast<std::uint8_t>(make | kBreakBit));
    if (shift) k.bytes.push_back(kLeftShift | kBreakBit);
    return k;
}

// Each char goes to tolower as unsigned char, because passing a negative char value to tolower is
// undefined.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The stroke for the name inside {...}; position points at the name's first character.
ScriptStep named_step(std::string_view name, std::size_t position) {
    const std::string key = lower(name);
    // rfind at position 0 is a prefix test, so "Wait:" and "WAIT:" are read as well.
    if (key.rfind("wait:", 0) == 0) {
        // The digits are taken from the original text after the five prefix characters. The
        // reported error position, position + 5, points at the first digit.
        const std::string_view digits = name.substr(5);
        std::int64_t ms = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
        // from_chars accepts a leading minus, so the ms < 0 test is what refuses negative waits. A
        // plus sign, spaces or trailing characters fail the end check.
        if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || ms < 0)
            throw KeyScriptError{position + 5, "{wait:N} needs a whole number of milliseconds"};
        if (ms > kMaxWaitMs) throw KeyScriptError{position + 5, "wait longer than 1000000000 ms"};
        // "{wait:0}" returns a step with neither wait nor bytes, and the parser drops it.
        return ScriptStep{ms, {}};
    }
    // These two need Ctrl held, which the kNamed rows cannot express, so their bytes are written
    // out here.
    if (key == "ctrl-break")  // Ctrl held, then the grey Pause/Break key (E0 46 / E0 C6)
        return ScriptStep{0, {{kCtrl, kGreyPrefix, 0x46, kGreyPrefix, 0xC6, kCtrl | kBreakBit}}};
    if (key == "ctrl-c")
        return ScriptStep{0, {{kCtrl, 0x2E, 0xAE, kCtrl | kBreakBit}}};
    for (const NamedKey& k : kNamed)
        if (k.name == key) return ScriptStep{0, stroke(k.make, k.grey, k.shift)};
    // An empty name is only reported after the lookups fail, and it gets its own message.
    if (name.empty()) throw KeyScriptError{position, "empty key name {}"};
    throw KeyScriptError{position, "unknown key name {" + std::string(name) + "}"};
}

// Names a byte in hex for error messages, for example 0x0A gives "byte 0Ah".
std::string describe(unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s = "byte ";
    s += kHex[c >> 4];
    s += kHex[c & 15];
    s += 'h';
    return s;
}

} // namespace

// Reads the script left to right into steps. Error positions are 1-based and count bytes. Each
// step is either one keystroke or one wait, and the first error ends parsing with a
// KeyScriptError.
std::vector<ScriptStep> parse_key_script(std::string_view script) {
    std::vector<ScriptStep> steps;
    std::size_t i = 0;
    while (i < script.size()) {
        const char c = script[i];
        const std::size_t position = i + 1;
        // Doubled braces are tested before single ones, so "{{" types a brace instead of opening a
        // name.
        if (c == '{' && i + 1 < script.size() && script[i + 1] == '{') {
            // Both braces are shifted characters in the table, hence shift is true.
            steps.push_back({0, stroke(kAscii['{'].make, false, true)});
            i += 2;
        } else if (c == '}' && i + 1 < script.size() && script[i + 1] == '}') {
            steps.push_back({0, stroke(kAscii['}'].make, false, true)});
            i += 2;
        } else if (c == '}') {
            throw KeyScriptError{position, "'}' without '{' (type a brace as }})"};
        } else if (c == '{') {
            // A name runs to the next brace. Another '{' met first means this one was never
            // closed.
            const std::size_t close = script.find_first_of("{}", i + 1);
            if (close == std::string_view::npos || script[close] == '{')
                throw KeyScriptError{position, "'{' without '}' (type a brace as {{)"};
            const std::string_view name = script.substr(i + 1, close - i - 1);
            // position + 1 is the 1-based position of the name's first character, just past the
            // '{'.
            ScriptStep step = named_step(name, position + 1);
            // A step with no wait and no bytes (a zero wait) is dropped, so it never reaches the
            // feeder.
            if (step.wait_ms > 0 || !step.stroke.bytes.empty()) steps.push_back(std::move(step));
            i = close + 1;
        } else {
            const auto u = static_cast<unsigned char>(c);
            // Bytes of 128 and above fall outside the table, and unlisted control characters have
            // make 0. Both are refused, with a hint for line breaks and tabs.
            if (u >= kAscii.size() || kAscii[u].make == 0) {
                const char* hint = u == '\n' || u == '\r' ? " (use {Enter})"
                                   : u == '\t'           ? " (use {Tab})"
                                                         : "";
                throw KeyScriptError{position, describe(u) + " cannot be typed" + hint};
            }
            steps.push_back({0, stroke(kAscii[u].make, false, kAscii[u].shift)});
            ++i;
        }
    }
    return steps;
}

// Has a value only while a wait step is under way: the virtual time at which it ends.
std::optional<std::int64_t> ScriptFeeder::pause_end_ns() const {
    if (done() || wait_started_ns_ < 0) return std::nullopt;
    return wait_started_ns_ + steps_[next_].wait_ms * 1'000'000;
}

// Hands the machine one stroke at a time. It returns while a key is still queued or being
// delivered, so each wait is timed from when the previous key was taken. An expired wait falls
// through to queue the next stroke in the same call.
void ScriptFeeder::feed(pc::Machine& m) {
    while (!done()) {
        if (!m.key_queue_empty() || m.key_in_flight()) return;
        ScriptStep& step = steps_[next_];
        if (step.wait_ms > 0) {
            if (wait_started_ns_ < 0) wait_started_ns_ = m.now_ns();
            // For example, a 5 ms wait started at 2,000,000 ns returns until the virtual clock
            // reaches 7,000,000 ns.
            if (m.now_ns() - wait_started_ns_ < step.wait_ms * 1'000'000) return;
            wait_started_ns_ = -1;
            ++next_;
            continue;
        }
        // The stroke is moved out, so a step's bytes are used only once.
        m.queue_key(std::move(step.stroke));
        ++next_;
        return;
    }
}

} // namespace frontends
