// Key script reader and feeder. The keys and their scan code set 1 bytes come from
// frontends/keyboard.
#include "frontends/run/keyscript.hpp"

#include <cstdio>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "frontends/keyboard/keyboard.hpp"
#include "pc/render.hpp"

namespace frontends {
namespace {

constexpr std::int64_t kMaxWaitMs = 1'000'000'000;  // about 11.5 days of virtual time

// A key step carries no wait, only the stroke's bytes from the keyboard table.
ScriptStep key_step(const keyboard::Stroke& s) { return ScriptStep{0, {keyboard::stroke_bytes(s)}}; }

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The stroke for the name inside {...}; position points at the name's first character.
ScriptStep named_step(std::string_view name, std::size_t position) {
    // Lowering is used only for the prefix test. named_stroke receives the name as written.
    if (lower(name).rfind("wait:", 0) == 0) {
        const std::string_view digits = name.substr(5);
        std::int64_t ms = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
        if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || ms < 0)
            throw KeyScriptError{position + 5, "{wait:N} needs a whole number of milliseconds"};
        if (ms > kMaxWaitMs) throw KeyScriptError{position + 5, "wait longer than 1000000000 ms"};
        // As with any name, a zero wait returns an empty step that parse_key_script drops.
        return ScriptStep{ms, {}};
    }
    if (const auto stroke = keyboard::named_stroke(name)) return key_step(*stroke);
    if (name.empty()) throw KeyScriptError{position, "empty key name {}"};
    // Repeated on one line: bytes that are no printable ASCII show as \xHH.
    std::string shown;
    // Keeps the error message on one line. A tab byte in the name shows as \x09.
    for (const char ch : name) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F) {
            shown += ch;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += kHex[b >> 4];
            shown += kHex[b & 15];
        }
    }
    throw KeyScriptError{position, "unknown key name {" + shown + "}"};
}

// Names a byte in hex for error messages, as in "byte E9h".
std::string describe(unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s = "byte ";
    s += kHex[c >> 4];
    s += kHex[c & 15];
    s += 'h';
    return s;
}

} // namespace

std::vector<ScriptStep> parse_key_script(std::string_view script) {
    std::vector<ScriptStep> steps;
    std::size_t i = 0;
    while (i < script.size()) {
        const char c = script[i];
        const std::size_t position = i + 1;
        if (c == '{' && i + 1 < script.size() && script[i + 1] == '{') {
            // char_stroke has a stroke for each printable character, which makes dereferencing it
            // for the braces sound.
            steps.push_back(key_step(*keyboard::char_stroke('{')));
            i += 2;
        } else if (c == '}' && i + 1 < script.size() && script[i + 1] == '}') {
            steps.push_back(key_step(*keyboard::char_stroke('}')));
            i += 2;
        } else if (c == '}') {
            throw KeyScriptError{position, "'}' without '{' (type a brace as }})"};
        } else if (c == '{') {
            const std::size_t close = script.find_first_of("{}", i + 1);
            if (close == std::string_view::npos || script[close] == '{')
                throw KeyScriptError{position, "'{' without '}' (type a brace as {{)"};
            const std::string_view name = script.substr(i + 1, close - i - 1);
            ScriptStep step = named_step(name, position + 1);
            if (step.wait_ms > 0 || !step.stroke.bytes.empty()) steps.push_back(std::move(step));
            i = close + 1;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            // UTF-8: a character of code page 437, typed by its code with Alt and the keypad.
            const auto u = keyboard::decode_utf8(script.substr(i));
            if (!u || u->length == 0)
                throw KeyScriptError{position, describe(static_cast<unsigned char>(c)) + " is no UTF-8"};
            // The code point must have a code page 437 byte, which is then typed with Alt and the
            // keypad digits of its decimal value.
            const auto code = pc::unicode_to_cp437(u->code_point);
            if (!code) {
                char hex[16];
                // The code point is shown with at least four hex digits, for example U+00E9.
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(u->code_point));
                throw KeyScriptError{position, "'" + std::string(script.substr(i, u->length)) + "' (" + hex +
                                                   ") is not in code page 437"};
            }
            steps.push_back(ScriptStep{0, pc::KeyStroke{keyboard::alt_keypad_bytes(*code)}});
            // The whole UTF-8 sequence is consumed, so "é" advances two bytes.
            i += u->length;
        } else {
            const auto stroke = keyboard::char_stroke(c);
            if (!stroke) {
                const auto u = static_cast<unsigned char>(c);
                const char* hint = u == '\n' || u == '\r' ? " (use {Enter})"
                                   : u == '\t'           ? " (use {Tab})"
                                                         : "";
                // Control characters and DEL end up here, since char_stroke has no stroke for
                // them.
                throw KeyScriptError{position, describe(u) + " cannot be typed" + hint};
            }
            steps.push_back(key_step(*stroke));
            ++i;
        }
    }
    return steps;
}

// A value exists only once a wait has begun: the wait's end in virtual nanoseconds.
std::optional<std::int64_t> ScriptFeeder::pause_end_ns() const {
    if (done() || wait_started_ns_ < 0) return std::nullopt;
    return wait_started_ns_ + steps_[next_].wait_ms * 1'000'000;
}

void ScriptFeeder::feed(pc::Machine& m) {
    while (!done()) {
        // No new step starts while the machine still holds or is delivering a key, so waits count
        // from when the last key was taken.
        if (!m.key_queue_empty() || m.key_in_flight()) return;
        ScriptStep& step = steps_[next_];
        if (step.wait_ms > 0) {
            if (wait_started_ns_ < 0) wait_started_ns_ = m.now_ns();
            // The wait is measured on the machine's virtual clock, so it follows emulated time
            // rather than wall time.
            if (m.now_ns() - wait_started_ns_ < step.wait_ms * 1'000'000) return;
            wait_started_ns_ = -1;
            ++next_;
            continue;
        }
        // The stroke's bytes are moved into the machine's queue, so each step is fed once.
        m.queue_key(std::move(step.stroke));
        ++next_;
        return;
    }
}

} // namespace frontends
