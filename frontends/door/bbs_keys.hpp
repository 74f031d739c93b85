#pragma once
// The keys a BBS terminal sends: printable ASCII, code page 437 characters above 7Fh (typed
// by their code, as with Alt and the keypad), the ANSI cursor and function key sequences,
// Backspace as 08h or 7Fh, Tab, Enter as CR, CR LF or CR NUL, Ctrl-C as Ctrl-Break. The
// escape sequences are decoded as the terminal front end decodes them, with a longer wait
// for the rest of a sequence: over a network it may come in a later packet. BBS terminals
// also send End as CSI K, Insert as CSI @, Page Up and Down as CSI V and CSI U.
//
// It also watches for the client's answer to the device attributes query of code page 437
// terminals (CSI < c): "CSI < 0 ; ... c", where 2 says that bright backgrounds can be had.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "frontends/terminal/key_decoder.hpp"

namespace frontends::door {

class BbsKeyDecoder {
public:
    static constexpr std::int64_t kEscTimeoutMs = 250;

    explicit BbsKeyDecoder(std::int64_t esc_timeout_ms = kEscTimeoutMs);

    void feed(std::string_view bytes, std::int64_t now_ms, std::vector<term::KeyEvent>& out);
    void expire(std::int64_t now_ms, std::vector<term::KeyEvent>& out) { ascii_.expire(now_ms, out); }
    std::optional<std::int64_t> deadline_ms() const { return ascii_.deadline_ms(); }

    // The client said it has bright backgrounds; true once.
    bool take_bright_backgrounds() {
        const bool b = bright_backgrounds_;
        bright_backgrounds_ = false;
        return b;
    }

private:
    void watch(char c);

    term::KeyDecoder ascii_;
    enum class Reply : std::uint8_t { None, Esc, Csi, Params } reply_ = Reply::None;
    std::string_view::size_type reply_len_ = 0;
    int number_ = 0;
    bool says_bright_ = false;
    bool bright_backgrounds_ = false;
};

} // namespace frontends::door
