#include "frontends/terminal/key_decoder.hpp"

#include <algorithm>

#include "frontends/keyboard/keyboard.hpp"
#include "pc/render.hpp"

namespace frontends::term {
namespace {

constexpr char kEsc = '\x1b';
constexpr int kNumberCap = 10'000;
// Longer than any key's sequence (CSI, SS3) or any reply a terminal sends unasked (OSC).
constexpr std::size_t kMaxKeySequence = 32;
constexpr std::size_t kMaxOscSequence = 4096;

constexpr bool is_csi_param(char c) { return c >= 0x30 && c <= 0x3F; }
constexpr bool is_csi_intermediate(char c) { return c >= 0x20 && c <= 0x2F; }
constexpr bool is_final(char c) { return c >= 0x40 && c <= 0x7E; }

std::optional<Key> csi_tilde_key(int n) {
    switch (n) {
    case 1: case 7: return Key::Home;  // 7: rxvt
    case 2: return Key::Insert;
    case 3: return Key::Delete;
    case 4: case 8: return Key::End;   // 8: rxvt
    case 5: return Key::PageUp;
    case 6: return Key::PageDown;
    case 11: return Key::F1;
    case 12: return Key::F2;
    case 13: return Key::F3;
    case 14: return Key::F4;
    case 15: return Key::F5;
    case 17: return Key::F6;
    case 18: return Key::F7;
    case 19: return Key::F8;
    case 20: return Key::F9;
    case 21: return Key::F10;
    case 23: return Key::F11;
    case 24: return Key::F12;
    default: return std::nullopt;
    }
}

std::optional<Key> final_key(char f) {
    switch (f) {
    case 'A': return Key::Up;
    case 'B': return Key::Down;
    case 'C': return Key::Right;
    case 'D': return Key::Left;
    case 'H': return Key::Home;
    case 'F': return Key::End;
    case 'Z': return Key::BackTab;
    case 'P': return Key::F1;
    case 'Q': return Key::F2;
    case 'R': return Key::F3;
    case 'S': return Key::F4;
    default: return std::nullopt;
    }
}

// SS3 (ESC O x): cursor keys in application cursor mode, F1-F4, and the keypad in
// application keypad mode (VT100 layout: p..y digits, m minus, k plus, M Enter).
std::optional<KeyEvent> ss3_key(char f) {
    if (auto k = final_key(f); k && f != 'Z') return KeyEvent{*k};
    switch (f) {
    case 'M': return KeyEvent{Key::KpEnter};
    case 'm': return KeyEvent{Key::KpMinus};
    case 'k': return KeyEvent{Key::KpPlus};
    case 'j': return KeyEvent{Key::Char, '*'};
    case 'o': return KeyEvent{Key::Char, '/'};
    case 'l': return KeyEvent{Key::Char, ','};
    case 'n': return KeyEvent{Key::Char, '.'};
    case 'X': return KeyEvent{Key::Char, '='};
    default:
        if (f >= 'p' && f <= 'y') return KeyEvent{Key::Char, static_cast<char>('0' + (f - 'p'))};
        return std::nullopt;
    }
}

} // namespace

KeyDecoder::KeyDecoder(KeyTable described, std::int64_t esc_timeout_ms)
    : esc_timeout_ms_(esc_timeout_ms) {
    // Only escape sequences need the table; single bytes decode the same on every terminal.
    for (auto& [seq, key] : described)
        if (seq.size() >= 2 && seq[0] == kEsc) described_.emplace_back(std::move(seq), key);
    // Longest first, so that a sequence wins over its own prefix.
    std::stable_sort(described_.begin(), described_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms, std::vector<KeyEvent>& out) {
    const std::size_t before = pending_.size();
    pending_.append(bytes);
    drain(out);
    if (skip_ != Skip::None) skip_since_ms_ = now_ms;
    // A sequence start that arrived with these bytes waits from now.
    const std::size_t consumed = before + bytes.size() - pending_.size();
    if (!pending_.empty() && consumed >= before) pending_since_ms_ = now_ms;
}

void KeyDecoder::drain(std::vector<KeyEvent>& out) {
    while (!pending_.empty() && step(out) == Parse::Done) {}
}

void KeyDecoder::expire(std::int64_t now_ms, std::vector<KeyEvent>& out) {
    // The rest of a dropped sequence comes at once or not at all.
    if (skip_ != Skip::None && now_ms - skip_since_ms_ >= esc_timeout_ms_) skip_ = Skip::None;
    if (pending_.empty() || now_ms - pending_since_ms_ < esc_timeout_ms_) return;
    while (!pending_.empty() && pending_[0] == kEsc) {
        out.push_back({Key::Esc});
        pending_.erase(0, 1);
        drain(out);
    }
    // What is still waiting after that is an incomplete character or sequence that will
    // never be finished: drop it.
    pending_.clear();
}

std::optional<std::int64_t> KeyDecoder::deadline_ms() const {
    if (pending_.empty()) return std::nullopt;
    return pending_since_ms_ + esc_timeout_ms_;
}

KeyDecoder::Parse KeyDecoder::skip_step() {
    // The rest of a sequence that was too long, by the same grammar as a whole one.
    const char c = pending_[0];
    switch (skip_) {
    case Skip::CsiParams:
        if (is_csi_param(c)) {
            pending_.erase(0, 1);
            return Parse::Done;
        }
        [[fallthrough]];
    case Skip::CsiIntermediates:
        if (is_csi_intermediate(c)) {
            skip_ = Skip::CsiIntermediates;
            pending_.erase(0, 1);
            return Parse::Done;
        }
        break;
    case Skip::Ss3Digits:
        if (c >= '0' && c <= '9') {
            pending_.erase(0, 1);
            return Parse::Done;
        }
        break;
    case Skip::Osc:
        // An operating system command ends with BEL or ESC \; another ESC ends it too and
        // is read anew.
        if (c == kEsc) {
            if (pending_.size() < 2) return Parse::NeedMore;
            if (pending_[1] == '\\') pending_.erase(0, 2);
        } else {
            pending_.erase(0, 1);
            if (c != '\a') return Parse::Done;
        }
        skip_ = Skip::None;
        return Parse::Done;
    case Skip::None:
        break;
    }
    // The end: a final byte belongs to the sequence, anything else is read anew.
    skip_ = Skip::None;
    if (is_final(c)) pending_.erase(0, 1);
    return Parse::Done;
}

KeyDecoder::Parse KeyDecoder::step(std::vector<KeyEvent>& out) {
    if (skip_ != Skip::None) return skip_step();
    const auto b = static_cast<unsigned char>(pending_[0]);
    const bool was_cr = after_cr_;
    after_cr_ = false;
    if (b == static_cast<unsigned char>(kEsc)) return parse_escape(out);
    if (b >= 0x80) {
        // A UTF-8 character: one of code page 437 is typed by its code, as with Alt and the
        // keypad; any other is skipped whole, and so is a byte that is no UTF-8.
        const auto u = keyboard::decode_utf8(pending_);
        if (u && u->length == 0) return Parse::NeedMore;
        const std::size_t len = u ? u->length : 1;
        if (u) {
            if (const auto code = pc::unicode_to_cp437(u->code_point))
                out.push_back({Key::Code, static_cast<char>(*code)});
        }
        pending_.erase(0, len);
        return Parse::Done;
    }
    pending_.erase(0, 1);
    if (b >= 0x20 && b < 0x7F) {
        out.push_back({Key::Char, static_cast<char>(b)});
    } else if (b == 0x7F || b == 0x08) {
        out.push_back({Key::Backspace});
    } else if (b == '\r') {
        out.push_back({Key::Enter});
        after_cr_ = true;
    } else if (b == '\n') {
        if (!was_cr) out.push_back({Key::Enter});
    } else if (b == '\t') {
        out.push_back({Key::Tab});
    } else if (b == 0x03) {
        out.push_back({Key::CtrlBreak});
    }
    return Parse::Done;
}

KeyDecoder::Parse KeyDecoder::parse_escape(std::vector<KeyEvent>& out) {
    const std::string_view p = pending_;
    for (const auto& [seq, key] : described_) {
        if (p.starts_with(seq)) {
            out.push_back({key});
            pending_.erase(0, seq.size());
            return Parse::Done;
        }
    }
    for (const auto& entry : described_)
        if (std::string_view(entry.first).starts_with(p)) return Parse::NeedMore;
    if (p.size() < 2) return Parse::NeedMore;

    const char kind = p[1];
    if (kind == '[') {
        // Linux console F1-F5: ESC [ [ A..E
        if (p.size() >= 3 && p[2] == '[') {
            if (p.size() < 4) return Parse::NeedMore;
            if (p[3] >= 'A' && p[3] <= 'E')
                out.push_back({static_cast<Key>(static_cast<int>(Key::F1) + (p[3] - 'A'))});
            pending_.erase(0, 4);
            return Parse::Done;
        }
        // CSI: parameter bytes 30h-3Fh, intermediates 20h-2Fh, one final byte 40h-7Eh.
        std::size_t i = 2;
        while (i < p.size() && is_csi_param(p[i])) ++i;
        const std::size_t params_end = i;
        while (i < p.size() && is_csi_intermediate(p[i])) ++i;
        if (i >= p.size()) {
            if (p.size() <= kMaxKeySequence) return Parse::NeedMore;
            pending_.clear();
            skip_ = i > params_end ? Skip::CsiIntermediates : Skip::CsiParams;
            return Parse::Done;
        }
        const char fin = p[i];
        if (!is_final(fin)) {
            pending_.erase(0, i);  // broken off: what broke it is read anew
            return Parse::Done;
        }
        // No key has a number above two digits: a longer one only needs to stay unknown.
        int first = 0;
        for (std::size_t j = 2; j < i && p[j] >= '0' && p[j] <= '9'; ++j)
            first = std::min(first * 10 + (p[j] - '0'), kNumberCap);
        std::optional<Key> key;
        const bool key_sized = i < kMaxKeySequence;  // no key sends a longer one
        if (key_sized && fin == '~') key = csi_tilde_key(first);
        else if (key_sized) key = final_key(fin);
        if (key) out.push_back({*key});
        pending_.erase(0, i + 1);  // unknown sequences are swallowed whole
        return Parse::Done;
    }
    if (kind == 'O') {
        // SS3, possibly with a modifier digit before the final byte (ESC O 2 P).
        std::size_t i = 2;
        while (i < p.size() && p[i] >= '0' && p[i] <= '9') ++i;
        if (i >= p.size()) {
            if (p.size() <= kMaxKeySequence) return Parse::NeedMore;
            pending_.clear();
            skip_ = Skip::Ss3Digits;
            return Parse::Done;
        }
        if (!is_final(p[i])) {
            pending_.erase(0, i);
            return Parse::Done;
        }
        if (i < kMaxKeySequence)
            if (auto k = ss3_key(p[i])) out.push_back(*k);
        pending_.erase(0, i + 1);
        return Parse::Done;
    }
    if (kind == ']') {
        // An operating system command (a reply to a query): up to BEL or ESC \; another
        // ESC breaks it off and is read anew.
        for (std::size_t k = 2; k < p.size(); ++k) {
            if (p[k] == '\a') {
                pending_.erase(0, k + 1);
                return Parse::Done;
            }
            if (p[k] != kEsc) continue;
            if (k + 1 >= p.size()) break;
            pending_.erase(0, p[k + 1] == '\\' ? k + 2 : k);
            return Parse::Done;
        }
        if (p.size() <= kMaxOscSequence) return Parse::NeedMore;
        // Keep a last ESC: it may be the start of the ESC \ that ends the command.
        const bool esc_last = p.back() == kEsc;
        pending_.erase(0, p.size() - (esc_last ? 1 : 0));
        skip_ = Skip::Osc;
        return Parse::Done;
    }
    // ESC ESC, or Alt with a key: the Esc stands on its own, what follows is read anew.
    out.push_back({Key::Esc});
    pending_.erase(0, 1);
    return Parse::Done;
}

} // namespace frontends::term
