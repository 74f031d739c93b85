// The terminal key decoder: any byte stream, cut into reads of any size at any times, gives
// keys that a PC keyboard can type, and nothing waits past the Esc timeout.
//
// Input: byte 0 bits 0-1 choose the terminal description (none, xterm's, the Linux
// console's, or one read from the input), bits 2-7 and byte 1 seed the read sizes and the
// times between reads. A description from the input: a count byte (up to 15 entries), then
// per entry a length byte (up to 8), the sequence and a key byte; an entry whose sequence
// starts another entry's is left out. The rest is the stream.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/terminal/key_decoder.hpp"
#include "frontends/terminal/keys.hpp"
#include "fuzz/fuzz_check.hpp"
#include "fuzz/key_checks.hpp"

namespace {

using frontends::term::Key;
using frontends::term::KeyDecoder;
using frontends::term::KeyEvent;
using frontends::term::KeyTable;

// What terminfo gives for xterm-256color and linux (the decoder keeps the Esc sequences).
KeyTable xterm_table() {
    return {{"\x1bOA", Key::Up},      {"\x1bOB", Key::Down},     {"\x1bOD", Key::Left},     {"\x1bOC", Key::Right},
            {"\x1bOH", Key::Home},    {"\x1bOF", Key::End},      {"\x1b[2~", Key::Insert},  {"\x1b[3~", Key::Delete},
            {"\x1b[5~", Key::PageUp}, {"\x1b[6~", Key::PageDown}, {"\x1b[Z", Key::BackTab}, {"\x1bOM", Key::KpEnter},
            {"\x7f", Key::Backspace}, {"\x1bOP", Key::F1},       {"\x1bOQ", Key::F2},       {"\x1bOR", Key::F3},
            {"\x1bOS", Key::F4},      {"\x1b[15~", Key::F5},     {"\x1b[17~", Key::F6},     {"\x1b[18~", Key::F7},
            {"\x1b[19~", Key::F8},    {"\x1b[20~", Key::F9},     {"\x1b[21~", Key::F10},    {"\x1b[23~", Key::F11},
            {"\x1b[24~", Key::F12},   {"\x1bOk", Key::KpPlus},   {"\x1bOm", Key::KpMinus}};
}

KeyTable linux_table() {
    return {{"\x1b[A", Key::Up},       {"\x1b[B", Key::Down},     {"\x1b[D", Key::Left},   {"\x1b[C", Key::Right},
            {"\x1b[1~", Key::Home},    {"\x1b[4~", Key::End},     {"\x1b[2~", Key::Insert}, {"\x1b[3~", Key::Delete},
            {"\x1b[5~", Key::PageUp},  {"\x1b[6~", Key::PageDown}, {"\x1b[Z", Key::BackTab}, {"\x1bOM", Key::KpEnter},
            {"\x7f", Key::Backspace},  {"\x1b[[A", Key::F1},      {"\x1b[[B", Key::F2},    {"\x1b[[C", Key::F3},
            {"\x1b[[D", Key::F4},      {"\x1b[[E", Key::F5},      {"\x1b[17~", Key::F6},   {"\x1b[18~", Key::F7},
            {"\x1b[19~", Key::F8},     {"\x1b[20~", Key::F9},     {"\x1b[21~", Key::F10},  {"\x1b[23~", Key::F11},
            {"\x1b[24~", Key::F12},    {"\x1bOS", Key::KpMinus},  {"\x1bOl", Key::KpPlus}};
}

// Keys that a description may name: every key but Char.
constexpr int kNamedKeys = static_cast<int>(Key::CtrlBreak);

// A terminal's keys send sequences of which none starts another (terminfo descriptions are
// so); a table with such a pair decodes by read timing. Drops the shorter of each pair.
void drop_prefixes(KeyTable& table) {
    KeyTable kept;
    for (const auto& e : table) {
        bool prefix = false;
        for (const auto& f : table) prefix = prefix || (f.first.size() > e.first.size() && f.first.starts_with(e.first));
        if (!prefix) kept.push_back(e);
    }
    table = std::move(kept);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t at = 2;
    KeyTable table;
    switch (data[0] & 3) {
    case 1: table = xterm_table(); break;
    case 2: table = linux_table(); break;
    case 3:
        if (at < size) {
            const int count = data[at++] % 16;
            for (int e = 0; e < count && at < size; ++e) {
                const std::size_t len = data[at++] % 9;
                if (size - at < len + 1) break;
                std::string seq(reinterpret_cast<const char*>(data + at), len);
                at += len;
                table.emplace_back(std::move(seq), static_cast<Key>(1 + data[at++] % kNamedKeys));
            }
            drop_prefixes(table);
        }
        break;
    default: break;
    }
    const std::string_view stream(reinterpret_cast<const char*>(data + at), size - at);
    const std::uint32_t seed = (static_cast<std::uint32_t>(data[0] >> 2) << 8 | data[1]) + 1;

    // All at once, then the timeout: the reference.
    std::vector<KeyEvent> whole;
    {
        KeyDecoder d(table);
        d.feed(stream, 1000, whole);
        d.expire(1000 + KeyDecoder::kEscTimeoutMs, whole);
        fuzz::require(!d.deadline_ms(), "nothing waits after the timeout");
    }
    fuzz::check_keys(whole);
    fuzz::require(whole.size() <= stream.size(), "every key takes at least one byte");

    // The same bytes in reads of any size at one instant: the same keys.
    {
        fuzz::Rng rng{seed};
        KeyDecoder d(table);
        std::vector<KeyEvent> out;
        for (std::size_t i = 0; i < stream.size();) {
            const std::size_t n = std::min<std::size_t>(stream.size() - i, rng.next() % 8);
            d.feed(stream.substr(i, n), 1000, out);
            i += n;
        }
        d.expire(1000 + KeyDecoder::kEscTimeoutMs, out);
        if (out != whole) fuzz::fail("reads of other sizes give other keys: " + fuzz::names(whole) + "| " + fuzz::names(out));
    }

    // Reads with pauses between them; the timeout is served before each read, as the
    // terminal front end does when its poll for input times out.
    {
        fuzz::Rng rng{seed * 2654435761u};
        KeyDecoder d(table);
        std::vector<KeyEvent> out;
        std::int64_t now = 0;
        for (std::size_t i = 0; i < stream.size();) {
            const std::uint32_t r = rng.next();
            now += (r >> 8) % 4 == 0 ? 0 : (r >> 10) % 60;
            if (const auto deadline = d.deadline_ms(); deadline && *deadline <= now) {
                d.expire(now, out);
                fuzz::require(!d.deadline_ms(), "expire at the deadline resolves what waits");
            } else if ((r >> 16) & 1) {
                d.expire(now, out);  // early: must change nothing that still waits
            }
            const std::size_t n = std::min<std::size_t>(stream.size() - i, r % 6);
            d.feed(stream.substr(i, n), now, out);
            i += n;
            if (const auto deadline = d.deadline_ms())
                fuzz::require(*deadline > now && *deadline <= now + KeyDecoder::kEscTimeoutMs,
                              "a waiting sequence times out within 40 ms");
        }
        if (const auto deadline = d.deadline_ms()) d.expire(*deadline, out);
        fuzz::require(!d.deadline_ms(), "nothing waits after its deadline");
        fuzz::check_keys(out);
        fuzz::require(out.size() <= stream.size(), "every key takes at least one byte");
    }
    return 0;
}
