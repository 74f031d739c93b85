#pragma once
// Turns the bytes a terminal sends into keys. Escape sequences come from the terminal's own
// description (a table handed in, normally from terminfo) and from the sequences that xterm,
// VTE, tmux/screen and the Linux console send whatever their description says. A lone Esc is
// only known as such when nothing follows it within the timeout.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontends/terminal/keys.hpp"

namespace frontends::term {

using KeyTable = std::vector<std::pair<std::string, Key>>;

class KeyDecoder {
public:
    static constexpr std::int64_t kEscTimeoutMs = 40;

    explicit KeyDecoder(KeyTable described = {}, std::int64_t esc_timeout_ms = kEscTimeoutMs);

    // Bytes as read at now_ms; completed keys are appended to out.
    void feed(std::string_view bytes, std::int64_t now_ms, std::vector<KeyEvent>& out);
    // Resolves a sequence start that has waited past the timeout (a lone Esc, Alt+key).
    void expire(std::int64_t now_ms, std::vector<KeyEvent>& out);
    // When expire() next has work, if a sequence start is waiting.
    std::optional<std::int64_t> deadline_ms() const;

private:
    enum class Parse { Done, NeedMore };
    Parse step(std::vector<KeyEvent>& out);
    Parse parse_escape(std::vector<KeyEvent>& out);
    void drain(std::vector<KeyEvent>& out);

    // A sequence longer than any key's is dropped as unknown: its start is thrown away
    // at once and its rest as it arrives.
    enum class Skip { None, CsiParams, CsiIntermediates, Ss3Digits, Osc };
    Parse skip_step();

    KeyTable described_;
    Skip skip_ = Skip::None;
    std::int64_t skip_since_ms_ = 0;
    std::int64_t esc_timeout_ms_;
    std::string pending_;
    std::int64_t pending_since_ms_ = 0;
    bool after_cr_ = false;  // a LF right after a CR is part of the same line end
};

} // namespace frontends::term
