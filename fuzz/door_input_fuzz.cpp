// What a door caller sends, as the door front end takes it: the telnet filter, then the BBS
// key decoder. Any byte stream, cut into reads of any size at any times: no telnet command
// reaches the decoder (IAC IAC is the data byte FFh); the filter answers with well-formed
// commands, one at most for each command received, none for a command that changes nothing
// and none for the client's agreement with an answer, so that no client can make it loop;
// the keys are keys of the PC keyboard, the same wherever the reads end, and nothing waits
// past the Esc timeout.
//
// Input: bytes 0 and 1 seed the read sizes and the times between reads; the rest is the
// stream from the caller (the door has sent its greeting before).
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/door/bbs_keys.hpp"
#include "frontends/door/telnet.hpp"
#include "frontends/terminal/keys.hpp"
#include "fuzz/fuzz_check.hpp"
#include "fuzz/key_checks.hpp"

namespace {

namespace door = frontends::door;
using frontends::term::Key;
using frontends::term::KeyEvent;

// What each byte of the stream is, read by the telnet grammar over the whole stream at once:
// a data byte, the last byte of an option command (IAC verb option), or a part of a command.
struct Byte {
    enum Kind : std::uint8_t { Command, Data, Negotiation } kind = Command;
    unsigned char value = 0;  // Data: the byte; Negotiation: the option
    unsigned char verb = 0;   // Negotiation
};

std::vector<Byte> telnet_grammar(std::string_view s) {
    std::vector<Byte> out(s.size());
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    for (std::size_t i = 0; i < s.size();) {
        if (at(i) != door::kIac) {
            out[i] = {Byte::Data, at(i), 0};
            ++i;
            continue;
        }
        if (i + 1 >= s.size()) break;
        const unsigned char c = at(i + 1);
        if (c == door::kIac) {
            out[i + 1] = {Byte::Data, door::kIac, 0};
            i += 2;
        } else if (c >= door::kWill && c <= door::kDont) {
            if (i + 2 < s.size()) out[i + 2] = {Byte::Negotiation, at(i + 2), c};
            i += 3;
        } else if (c == door::kSb) {
            // Up to IAC SE; inside, IAC and the byte after it go together.
            std::size_t j = i + 2;
            while (j < s.size() && !(at(j) == door::kIac && j + 1 < s.size() && at(j + 1) == door::kSe))
                j += at(j) == door::kIac ? 2 : 1;
            i = j + 2;
        } else {
            i += 2;  // a two-byte command
        }
    }
    return out;
}

std::vector<std::string> triples(std::string_view reply) {
    fuzz::require(reply.size() % 3 == 0, "answers are whole three-byte commands");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < reply.size(); i += 3) {
        const auto v = static_cast<unsigned char>(reply[i + 1]);
        fuzz::require(static_cast<unsigned char>(reply[i]) == door::kIac && v >= door::kWill && v <= door::kDont,
                      "an answer is IAC WILL/WONT/DO/DONT option");
        out.emplace_back(reply.substr(i, 3));
    }
    return out;
}

bool offered_by_us(unsigned char o) { return o == door::kOptBinary || o == door::kOptEcho || o == door::kOptSga; }
bool asked_of_him(unsigned char o) { return o == door::kOptBinary || o == door::kOptSga; }

// One negotiation command, received with its option byte: the answer (if any) is on the
// same option and side, agrees only to a switch from off to on, and says off only when the
// option went from on to off or when a request to switch it on is refused.
void check_answer(unsigned char verb, unsigned char option, bool before, bool after, std::string_view reply) {
    const bool ours = verb == door::kDo || verb == door::kDont;
    const bool asks_on = verb == door::kDo || verb == door::kWill;
    if (!asks_on) fuzz::require(!after, "an option is off once the client says DONT or WONT");
    if (after) fuzz::require(ours ? offered_by_us(option) : asked_of_him(option), "only what the door offers is agreed to");
    if (reply.empty()) return;
    fuzz::require(reply.size() == 3, "one answer at most to one command");
    const auto v = static_cast<unsigned char>(reply[1]);
    fuzz::require(static_cast<unsigned char>(reply[2]) == option, "the answer is on the option asked about");
    fuzz::require(ours ? (v == door::kWill || v == door::kWont) : (v == door::kDo || v == door::kDont),
                  "DO/DONT is answered with WILL/WONT, WILL/WONT with DO/DONT");
    const bool says_on = v == door::kWill || v == door::kDo;
    if (says_on) {
        fuzz::require(asks_on && !before && after, "agreement is answered only when an option goes on");
    } else if (asks_on) {
        fuzz::require(!before && !after, "a refusal leaves the option off");
    } else {
        fuzz::require(before && !after, "DONT/WONT is answered only when an option goes off");
    }
}

// The client's agreement with what the door said: DO for WILL, WILL for DO, DONT for WONT,
// WONT for DONT. The door is then already where the client agrees it is: it says nothing
// and changes nothing (a door that answered it would loop with the client).
void check_agreement_is_not_answered(const door::Telnet& t, std::string_view said) {
    std::string agreement;
    for (const std::string& c : triples(said)) {
        const auto v = static_cast<unsigned char>(c[1]);
        const unsigned char a = v == door::kWill ? door::kDo
                                : v == door::kDo ? door::kWill
                                : v == door::kWont ? door::kDont
                                                   : door::kWont;
        agreement += {static_cast<char>(door::kIac), static_cast<char>(a), c[2]};
    }
    door::Telnet after = t;
    std::string data, reply;
    after.receive(agreement, data, reply);
    fuzz::require(data.empty() && reply.empty(), "the client's agreement with an answer is answered");
    for (int o = 0; o < 256; ++o)
        fuzz::require(after.us(o) == t.us(o) && after.him(o) == t.him(o), "agreement with an answer changes an option");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view stream(reinterpret_cast<const char*>(bytes + 2), size - 2);
    const std::uint32_t seed = (static_cast<std::uint32_t>(bytes[0]) << 8 | bytes[1]) + 1;
    const std::vector<Byte> grammar = telnet_grammar(stream);
    std::string want_data;
    for (const Byte& b : grammar)
        if (b.kind == Byte::Data) want_data += static_cast<char>(b.value);

    // A byte at a time: each byte's data and answer, checked against what the byte is.
    std::string all_replies;
    {
        door::Telnet t;
        const std::string greeting = t.greeting();
        for (const std::string& c : triples(greeting))
            fuzz::require(c[1] == static_cast<char>(door::kWill) || c[1] == static_cast<char>(door::kDo),
                          "the greeting asks");
        // A client that agrees to all the door asks: nothing more is said.
        {
            door::Telnet agreed = t;
            std::string agreement, data, reply;
            for (const std::string& c : triples(greeting))
                agreement += {c[0], static_cast<char>(c[1] == static_cast<char>(door::kWill) ? door::kDo : door::kWill), c[2]};
            agreed.receive(agreement, data, reply);
            fuzz::require(reply.empty(), "a client that agrees to the greeting is answered");
        }
        std::array<bool, 256> us{}, him{};
        for (int o = 0; o < 256; ++o) us[o] = t.us(o), him[o] = t.him(o);
        for (std::size_t i = 0; i < stream.size(); ++i) {
            std::string data, reply;
            t.receive(stream.substr(i, 1), data, reply);
            const Byte& b = grammar[i];
            if (b.kind == Byte::Data) {
                fuzz::require(data.size() == 1 && static_cast<unsigned char>(data[0]) == b.value,
                              "a data byte passes as it is");
            } else {
                fuzz::require(data.empty(), "no byte of a telnet command reaches the key decoder");
            }
            if (b.kind == Byte::Negotiation) {
                const bool ours = b.verb == door::kDo || b.verb == door::kDont;
                const bool before = ours ? us[b.value] : him[b.value];
                check_answer(b.verb, b.value, before, ours ? t.us(b.value) : t.him(b.value), reply);
                if (!reply.empty()) check_agreement_is_not_answered(t, reply);
                // Nothing else changed since the last command.
                for (int o = 0; o < 256; ++o) {
                    const bool changed_here = o == b.value;
                    if (!(changed_here && ours)) fuzz::require(t.us(o) == us[o], "only the option named changes");
                    if (!(changed_here && !ours)) fuzz::require(t.him(o) == him[o], "only the option named changes");
                }
                (ours ? us : him)[b.value] = ours ? t.us(b.value) : t.him(b.value);
            } else {
                fuzz::require(reply.empty(), "only an option command is answered");
            }
            all_replies += reply;
        }
        for (int o = 0; o < 256; ++o)
            fuzz::require(t.us(o) == us[o] && t.him(o) == him[o], "options change only by commands");
    }

    // The data whole, then the timeout: the reference keys.
    std::vector<KeyEvent> whole;
    bool whole_bright = false;
    {
        door::BbsKeyDecoder d;
        d.feed(want_data, 1000, whole);
        d.expire(1000 + door::BbsKeyDecoder::kEscTimeoutMs, whole);
        fuzz::require(!d.deadline_ms(), "nothing waits after the timeout");
        whole_bright = d.take_bright_backgrounds();
        fuzz::require(!d.take_bright_backgrounds(), "bright backgrounds are reported once");
    }
    fuzz::check_keys(whole);
    fuzz::require(whole.size() <= want_data.size(), "every key takes at least one byte");

    // Reads of any size at one instant, through both as the door chains them: the same data,
    // answers and keys.
    {
        fuzz::Rng rng{seed};
        door::Telnet t;
        t.greeting();
        door::BbsKeyDecoder d;
        std::string data_seen, replies;
        std::vector<KeyEvent> out;
        bool bright = false;
        for (std::size_t i = 0; i < stream.size();) {
            const std::uint32_t r = rng.next();
            const std::size_t n = std::min<std::size_t>(stream.size() - i, (r & 0x100) ? r % 5 : r % 24);
            std::string data, reply;
            t.receive(stream.substr(i, n), data, reply);
            i += n;
            replies += reply;
            data_seen += data;
            if (!data.empty()) d.feed(data, 1000, out);
            d.expire(1000, out);
            bright = d.take_bright_backgrounds() || bright;
        }
        d.expire(1000 + door::BbsKeyDecoder::kEscTimeoutMs, out);
        fuzz::require(data_seen == want_data, "reads of other sizes give other data");
        fuzz::require(replies == all_replies, "reads of other sizes give other answers");
        if (out != whole) fuzz::fail("reads of other sizes give other keys: " + fuzz::names(whole) + "| " + fuzz::names(out));
        fuzz::require(bright == whole_bright, "reads of other sizes tell otherwise of bright backgrounds");
    }

    // Reads with pauses between them, the timeout served after each read as the door does.
    {
        fuzz::Rng rng{seed * 2654435761u};
        door::Telnet t;
        t.greeting();
        door::BbsKeyDecoder d;
        std::vector<KeyEvent> out;
        std::int64_t now = 0;
        std::size_t data_bytes = 0;
        for (std::size_t i = 0; i < stream.size();) {
            const std::uint32_t r = rng.next();
            now += (r >> 8) % 4 == 0 ? 0 : (r >> 10) % 400;
            const std::size_t n = std::min<std::size_t>(stream.size() - i, r % 7);
            std::string data, reply;
            t.receive(stream.substr(i, n), data, reply);
            i += n;
            data_bytes += data.size();
            if (!data.empty()) d.feed(data, now, out);
            d.expire(now, out);
            if (const auto deadline = d.deadline_ms())
                fuzz::require(*deadline > now && *deadline <= now + door::BbsKeyDecoder::kEscTimeoutMs,
                              "a waiting sequence times out within the Esc timeout");
        }
        if (const auto deadline = d.deadline_ms()) d.expire(*deadline, out);
        fuzz::require(!d.deadline_ms(), "nothing waits after its deadline");
        fuzz::require(data_bytes == want_data.size(), "the data does not depend on the times of reads");
        fuzz::check_keys(out);
        fuzz::require(out.size() <= data_bytes, "every key takes at least one byte");
    }
    return 0;
}
