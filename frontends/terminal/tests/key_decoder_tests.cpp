// The key decoder against the bytes that real terminals send, and the set 1 codes the keys
// become.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/terminal/key_decoder.hpp"
#include "frontends/terminal/terminfo_keys.hpp"

namespace frontends::term {
namespace {

// Builds a printable-key event whose payload is the character itself, so fixtures can list typed
// text compactly.
constexpr KeyEvent ch(char c) { return {Key::Char, c}; }

// Joins each event's key_name with ", ", so a failing EXPECT_EQ prints both key lists readably;
// events are compared only by their names.
std::string names(const std::vector<KeyEvent>& keys) {
    std::string s;
    for (const auto& k : keys) s += (s.empty() ? "" : ", ") + key_name(k);
    return s;
}

// One case: a label for failure messages, the bytes that arrive in a single read, and the keys
// they must decode to, in order.
struct Fixture {
    const char* what;
    std::string bytes;
    std::vector<KeyEvent> keys;
};

// Feeds each fixture as one read, then lets the Esc timeout pass.
void check(const char* terminal, const KeyTable& table, const std::vector<Fixture>& fixtures) {
    // Each fixture gets a fresh decoder, so a sequence left pending by one fixture cannot leak
    // into the next.
    for (const auto& f : fixtures) {
        KeyDecoder d(table);
        std::vector<KeyEvent> out;
        d.feed(f.bytes, 1000, out);
        // Expiring at exactly feed time plus kEscTimeoutMs flushes a trailing lone Esc or an
        // unfinished sequence; the timeout test shows the deadline is inclusive.
        d.expire(1000 + KeyDecoder::kEscTimeoutMs, out);
        EXPECT_EQ(names(out), names(f.keys)) << terminal << ": " << f.what;
    }
}

// What every terminal here sends the same way.
const std::vector<Fixture> kCommon = {
    {"letters and symbols", "aZ9 !~", {ch('a'), ch('Z'), ch('9'), ch(' '), ch('!'), ch('~')}},
    {"Enter (CR)", "\r", {{Key::Enter}}},
    {"CR LF is one Enter", "\r\n", {{Key::Enter}}},
    {"LF alone", "\n", {{Key::Enter}}},
    {"Tab", "\t", {{Key::Tab}}},
    {"Backspace (DEL)", "\x7f", {{Key::Backspace}}},
    {"Backspace (BS)", "\x08", {{Key::Backspace}}},
    {"Ctrl-C", "\x03", {{Key::CtrlBreak}}},
    {"lone Esc", "\x1b", {{Key::Esc}}},
    {"two Esc", "\x1b\x1b", {{Key::Esc}, {Key::Esc}}},
    {"Alt-x", "\x1bx", {{Key::Esc}, ch('x')}},
    {"Shift-Tab", "\x1b[Z", {{Key::BackTab}}},
    {"unknown CSI swallowed", "\x1b[200~a", {ch('a')}},
    // UTF-8: code page 437 has é (82h) and ─ (C4h) and £ (9Ch); not ő, not an emoji;
    // bytes that are no UTF-8 are skipped one at a time.
    {"UTF-8 in code page 437", "\xc3\xa9x\xe2\x94\x80\xc2\xa3", {{Key::Code, '\x82'}, ch('x'), {Key::Code, '\xc4'}, {Key::Code, '\x9c'}}},
    {"UTF-8 outside it skipped", "\xc5\x91\xf0\x9f\x98\x80y", {ch('y')}},
    {"no UTF-8 skipped", "\xff" "a\xc3(b", {ch('a'), ch('('), ch('b')}},
    {"other control bytes ignored", "\x01\x02q", {ch('q')}},
    {"an OSC reply swallowed", "\x1b]4;1;rgb:aa/00/00\x07k", {ch('k')}},
};

// Modifiers are dropped: Shift-Up decodes as plain Up. Application-mode keypad digits such as
// "\x1bOp", "\x1bOy" and "\x1bOn" decode as the characters '0', '9' and '.', not as keypad keys.
const std::vector<Fixture> kXterm = {
    {"cursor keys (application mode)", "\x1bOA\x1bOB\x1bOC\x1bOD", {{Key::Up}, {Key::Down}, {Key::Right}, {Key::Left}}},
    {"cursor keys (normal mode)", "\x1b[A\x1b[D", {{Key::Up}, {Key::Left}}},
    {"Shift-Up", "\x1b[1;2A", {{Key::Up}}},
    {"Home End", "\x1bOH\x1bOF", {{Key::Home}, {Key::End}}},
    {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {{Key::Insert}, {Key::Delete}, {Key::PageUp}, {Key::PageDown}}},
    {"F1 F4 F5 F12", "\x1bOP\x1bOS\x1b[15~\x1b[24~", {{Key::F1}, {Key::F4}, {Key::F5}, {Key::F12}}},
    {"keypad minus plus Enter", "\x1bOm\x1bOk\x1bOM", {{Key::KpMinus}, {Key::KpPlus}, {Key::KpEnter}}},
    {"keypad digits and point", "\x1bOp\x1bOy\x1bOn", {ch('0'), ch('9'), ch('.')}},
    {"main minus plus", "-+", {ch('-'), ch('+')}},
};

// Checked against the xterm-256color description (see the loop below), so these sequences must
// decode with xterm's table as well.
const std::vector<Fixture> kVte = {
    {"cursor keys", "\x1bOA\x1b[B", {{Key::Up}, {Key::Down}}},
    {"Ctrl-Right", "\x1b[1;5C", {{Key::Right}}},
    {"Home End (normal mode)", "\x1b[H\x1b[F", {{Key::Home}, {Key::End}}},
    {"F1 modified", "\x1b[1;2P", {{Key::F1}}},
    {"keypad minus plus", "\x1bOm\x1bOk", {{Key::KpMinus}, {Key::KpPlus}}},
};

const std::vector<Fixture> kTmux = {
    {"cursor keys", "\x1bOA\x1bOD", {{Key::Up}, {Key::Left}}},
    {"Home End", "\x1b[1~\x1b[4~", {{Key::Home}, {Key::End}}},
    {"F1 F10", "\x1bOP\x1b[21~", {{Key::F1}, {Key::F10}}},
    {"keypad minus plus", "\x1bOm\x1bOk", {{Key::KpMinus}, {Key::KpPlus}}},
    {"rxvt Home End", "\x1b[7~\x1b[8~", {{Key::Home}, {Key::End}}},
};

// The console's own codes: F1 is "\x1b[[A" and keypad minus is "\x1bOS", which xterm sends for F4,
// so these decode correctly only with the linux table.
const std::vector<Fixture> kLinux = {
    {"cursor keys", "\x1b[A\x1b[C", {{Key::Up}, {Key::Right}}},
    {"F1 F5 F6", "\x1b[[A\x1b[[E\x1b[17~", {{Key::F1}, {Key::F5}, {Key::F6}}},
    {"Home End", "\x1b[1~\x1b[4~", {{Key::Home}, {Key::End}}},
    {"Shift-Tab as described", "\x1b\t", {{Key::BackTab}}},
    {"keypad minus plus", "\x1bOS\x1bOl", {{Key::KpMinus}, {Key::KpPlus}}},
};

// An empty table leaves only the decoder's built-in handling, and all of kCommon must still
// decode.
TEST(KeyDecoder, CommonBytesWithoutADescription) { check("none", {}, kCommon); }

TEST(KeyDecoder, TerminalFixturesWithTheirDescriptions) {
    struct Terminal {
        const char* term;
        const std::vector<Fixture>* fixtures;
    };
    for (const Terminal t : {Terminal{"xterm-256color", &kXterm}, Terminal{"xterm-256color", &kVte},
                             Terminal{"tmux-256color", &kTmux}, Terminal{"linux", &kLinux}}) {
        const TerminalDescription d = load_terminal_description(t.term);
        // An unknown or missing terminfo entry yields an empty key table; that counts as a
        // failure, not a skip, and the message names the packages that provide the entries.
        if (d.keys.empty()) {
            ADD_FAILURE() << "no terminfo entry for " << t.term << " (ncurses-base/ncurses-term)";
            continue;
        }
        check(t.term, d.keys, *t.fixtures);
        // kCommon runs again with each terminal's table, so a description's entries must not
        // change how the common bytes decode.
        check(t.term, d.keys, kCommon);
    }
}

TEST(KeyDecoder, DescriptionsSwitchTheKeypad) {
    const TerminalDescription x = load_terminal_description("xterm-256color");
    // xterm's keypad strings are searched, not compared, because they may carry more than the
    // keypad switch; linux's must be exactly "\x1b=".
    EXPECT_NE(x.keypad_on.find("\x1b="), std::string::npos);
    EXPECT_NE(x.keypad_off.find("\x1b>"), std::string::npos);
    EXPECT_EQ(load_terminal_description("linux").keypad_on, "\x1b=");
    EXPECT_TRUE(load_terminal_description("no-such-terminal-here").keys.empty());
}

// A sequence start or half a UTF-8 character is held until the next read completes it; nothing is
// emitted early. The box-drawing character E2 94 80 becomes code 196 (C4h).
TEST(KeyDecoder, SequencesSplitAcrossReads) {
    KeyDecoder d;
    std::vector<KeyEvent> out;
    d.feed("\x1b", 0, out);
    d.feed("[", 5, out);
    EXPECT_TRUE(out.empty());
    d.feed("5~", 10, out);
    EXPECT_EQ(names(out), "PageUp");
    out.clear();
    d.feed("\xe2\x94", 20, out);  // half a UTF-8 character, then its end and a letter
    EXPECT_TRUE(out.empty());
    d.feed("\x80z", 21, out);
    EXPECT_EQ(names(out), "Code 196, Char 'z'");
}

// The deadline is the Esc's arrival time plus kEscTimeoutMs; one millisecond before it nothing
// comes out, and at it the Esc is emitted and the deadline cleared. The second half needs
// kEscTimeoutMs to be at most 100, so the Esc has expired before "[A" arrives at 400.
TEST(KeyDecoder, LoneEscOnlyAfterTheTimeout) {
    KeyDecoder d;
    std::vector<KeyEvent> out;
    d.feed("\x1b", 100, out);
    ASSERT_TRUE(d.deadline_ms().has_value());
    EXPECT_EQ(*d.deadline_ms(), 100 + KeyDecoder::kEscTimeoutMs);
    d.expire(100 + KeyDecoder::kEscTimeoutMs - 1, out);
    EXPECT_TRUE(out.empty());
    d.expire(100 + KeyDecoder::kEscTimeoutMs, out);
    EXPECT_EQ(names(out), "Esc");
    EXPECT_FALSE(d.deadline_ms().has_value());
    // An Esc typed on its own, then "[A" typed much later: Esc, then the two characters
    out.clear();
    d.feed("\x1b", 200, out);
    d.expire(300, out);
    d.feed("[A", 400, out);
    EXPECT_EQ(names(out), "Esc, Char '[', Char 'A'");
}

// An unfinished SS3 start that times out becomes the Esc followed by its 'O' as ordinary text.
TEST(KeyDecoder, StaleSequenceStartBecomesEscAndText) {
    KeyDecoder d;
    std::vector<KeyEvent> out;
    d.feed("\x1bO", 0, out);
    d.expire(1000, out);
    EXPECT_EQ(names(out), "Esc, Char 'O'");
}

// Hostile or broken input: numbers past any int, sequences that never end. They are dropped
// as unknown and what follows them still types.
TEST(KeyDecoder, OverlongSequencesAreDropped) {
    // Forty nines overflow any int parameter; each case shows the decoder ends the sequence at its
    // grammar's final byte and then types the next character.
    const std::string digits(40, '9');
    const std::vector<Fixture> fixtures = {
        {"a number past any int", "\x1b[999999999999~a", {ch('a')}},
        {"a number of 40 digits, then its final byte", "\x1b[" + digits + "~b", {ch('b')}},
        {"a number of 40 digits, then a letter", "\x1b[" + digits + "Ac", {ch('c')}},
        {"SS3 with 40 digits", "\x1bO" + digits + "Pd", {ch('d')}},
        {"an OSC that runs on", "\x1b]" + std::string(5000, 'x') + "\x07" "e", {ch('e')}},
        {"an OSC ended by ESC \\ after the cut", "\x1b]" + std::string(5000, 'x') + "\x1b\\f", {ch('f')}},
        {"Home still works afterwards", "\x1b[" + digits + "~\x1b[1~", {{Key::Home}}},
    };
    check("none", {}, fixtures);
}

// Five hundred digits arrive five per read at times 0 to 99, so no Esc timeout passes
// mid-sequence; the final '~' ends the dropped sequence and only 'x' types.
TEST(KeyDecoder, AnOverlongSequenceSplitAcrossReadsIsDropped) {
    KeyDecoder d;
    std::vector<KeyEvent> out;
    d.feed("\x1b[", 0, out);
    for (int i = 0; i < 100; ++i) d.feed("12345", i, out);
    d.feed("~x", 100, out);
    d.expire(1000, out);
    EXPECT_EQ(names(out), names({ch('x')}));
}

// However the bytes are cut into reads, they decode to the same keys: a sequence ends where
// its grammar says, whether it was read whole or dropped as too long.
TEST(KeyDecoder, ReadSizesDoNotChangeTheKeys) {
    const std::string digits(40, '9');
    const std::string streams[] = {
        "\x1b[" + digits + "\xc3\xa9x",      // overlong, broken off by UTF-8
        "\x1b[" + digits + "\ty",             // broken off by a control byte
        "\x1b[12!" + digits + "~z",            // an intermediate, then parameters: broken off
        "\x1b[1!" + std::string(40, '!') + "Az",
        "\x1bO" + digits + ";q",               // SS3 digits broken off by a parameter byte
        "\x1b]" + std::string(5000, 'o') + "\x1bxw",  // an OSC broken off by another ESC
        "\x1b]short\x1bxw",
        "\x1b[5;3Hk\x1b[3~",
    };
    // Each stream is decoded once in a single read and once a byte per read, all at time 0, and
    // both key lists must match after the same expiry.
    for (const std::string& bytes : streams) {
        std::vector<KeyEvent> whole, split;
        KeyDecoder a, b;
        a.feed(bytes, 0, whole);
        for (const char c : bytes) b.feed(std::string_view(&c, 1), 0, split);
        a.expire(1000, whole);
        b.expire(1000, split);
        EXPECT_EQ(names(split), names(whole)) << "stream of " << bytes.size() << " bytes: " << names(whole);
    }
}

// Set 1 codes: a break code is its make code plus 0x80, extended keys carry an E0 prefix on both,
// and shifted characters are wrapped in 2Ah/AAh. CtrlBreak is Ctrl make (1Dh), E0 46, E0 C6, then
// Ctrl break (9Dh).
TEST(Set1, KeysBecomeMakeAndBreakCodes) {
    using B = std::vector<std::uint8_t>;
    const struct {
        KeyEvent key;
        B bytes;
    } cases[] = {
        {ch('a'), {0x1E, 0x9E}},
        {ch('A'), {0x2A, 0x1E, 0x9E, 0xAA}},
        {ch('1'), {0x02, 0x82}},
        {ch('!'), {0x2A, 0x02, 0x82, 0xAA}},
        {ch(' '), {0x39, 0xB9}},
        {ch('.'), {0x34, 0xB4}},
        {ch('"'), {0x2A, 0x28, 0xA8, 0xAA}},
        {ch('|'), {0x2A, 0x2B, 0xAB, 0xAA}},
        {ch('~'), {0x2A, 0x29, 0xA9, 0xAA}},
        {{Key::Enter}, {0x1C, 0x9C}},
        {{Key::Tab}, {0x0F, 0x8F}},
        {{Key::BackTab}, {0x2A, 0x0F, 0x8F, 0xAA}},
        {{Key::Backspace}, {0x0E, 0x8E}},
        {{Key::Esc}, {0x01, 0x81}},
        {{Key::Up}, {0xE0, 0x48, 0xE0, 0xC8}},
        {{Key::Down}, {0xE0, 0x50, 0xE0, 0xD0}},
        {{Key::Left}, {0xE0, 0x4B, 0xE0, 0xCB}},
        {{Key::Right}, {0xE0, 0x4D, 0xE0, 0xCD}},
        {{Key::Delete}, {0xE0, 0x53, 0xE0, 0xD3}},
        {{Key::F1}, {0x3B, 0xBB}},
        {{Key::F10}, {0x44, 0xC4}},
        {{Key::F12}, {0x58, 0xD8}},
        {{Key::KpMinus}, {0x4A, 0xCA}},
        {{Key::KpPlus}, {0x4E, 0xCE}},
        {{Key::KpEnter}, {0xE0, 0x1C, 0xE0, 0x9C}},
        {{Key::CtrlBreak}, {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}},
    };
    // Besides the listed cases, every byte from 0x20 through 0x7E must map to some non-empty code
    // sequence.
    for (const auto& c : cases) EXPECT_EQ(set1_bytes(c.key), c.bytes) << key_name(c.key);
    // Every printable character has a key.
    for (char c = 0x20; c < 0x7F; ++c) EXPECT_FALSE(set1_bytes(ch(c)).empty()) << c;
}

} // namespace
} // namespace frontends::term
