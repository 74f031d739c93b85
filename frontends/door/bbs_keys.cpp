/*
 * Decodes the bytes a BBS caller sends into term::KeyEvents. Each byte also passes through a small
 * state machine that looks for the client's answer to the device attributes query. Bytes below 80h
 * go through a term::KeyDecoder that knows four extra BBS sequences. Each byte at or above 80h
 * ends any pending sequence and is passed on as a Key::Code.
 */
#include "frontends/door/bbs_keys.hpp"

#include <limits>

namespace frontends::door {
namespace {

// A reply with more parameter bytes than this is dropped without being read.
constexpr std::size_t kMaxReply = 64;
constexpr int kBrightBackgrounds = 2;

} // namespace

BbsKeyDecoder::BbsKeyDecoder(std::int64_t esc_timeout_ms)
    : ascii_({{"\x1b[K", term::Key::End},
              {"\x1b[@", term::Key::Insert},
              {"\x1b[V", term::Key::PageUp},
              {"\x1b[U", term::Key::PageDown}},
             esc_timeout_ms) {}

void BbsKeyDecoder::watch(char c) {
    switch (reply_) {
    case Reply::None:
        if (c == '\x1b') reply_ = Reply::Esc;
        return;
    case Reply::Esc:
        reply_ = c == '[' ? Reply::Csi : Reply::None;
        break;
    case Reply::Csi:
        reply_ = c == '<' ? Reply::Params : Reply::None;
        number_ = 0;
        says_bright_ = false;
        reply_len_ = 0;
        return;
    case Reply::Params:
        if (++reply_len_ > kMaxReply) {
            reply_ = Reply::None;
        } else if (c >= '0' && c <= '9') {
            // A number stops growing once it reaches 1000, so it can never overflow: "12345" is
            // held as 1234.
            number_ = number_ < 1000 ? number_ * 10 + (c - '0') : number_;
        } else if (c == ';' || c == 'c') {
            // Every parameter is checked, so in "CSI < 0 ; 2 c" the 2 counts.
            says_bright_ = says_bright_ || number_ == kBrightBackgrounds;
            number_ = 0;
            if (c == 'c') {
                // The flag stays set until take_bright_backgrounds reads it.
                bright_backgrounds_ = bright_backgrounds_ || says_bright_;
                reply_ = Reply::None;
            }
        } else {
            reply_ = Reply::None;
        }
        break;
    }
    // An Esc that ended a reply can start the next one.
    if (reply_ == Reply::None && c == '\x1b') reply_ = Reply::Esc;
}

void BbsKeyDecoder::feed(std::string_view bytes, std::int64_t now_ms, std::vector<term::KeyEvent>& out) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        watch(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) continue;
        // A code page 437 character: what waits before it (a lone Esc, say) is complete.
        ascii_.feed(bytes.substr(start, i - start), now_ms, out);
        // A time past any deadline, so a pending Esc or partial sequence comes out before the high
        // byte.
        ascii_.expire(std::numeric_limits<std::int64_t>::max() / 2, out);
        out.push_back({term::Key::Code, static_cast<char>(b)});
        start = i + 1;
    }
    // The tail keeps the real time, so an unfinished sequence still waits for the rest of its
    // bytes.
    ascii_.feed(bytes.substr(start), now_ms, out);
}

} // namespace frontends::door
