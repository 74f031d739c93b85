/*
 * Tests BbsKeyDecoder. keys_of feeds the same bytes split at every position and then one byte at a
 * time, lets a pending Esc out with expire, and requires the same key names every way. The case
 * table then compares those names with what BBS terminals send. Two more tests check that a lone
 * Esc waits exactly kEscTimeoutMs, and that take_bright_backgrounds reports the client's
 * attributes answer once.
 */
#include "frontends/door/bbs_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frontends::door {
namespace {

using term::Key;
using term::KeyEvent;

std::string names(const std::vector<KeyEvent>& keys) {
    std::string s;
    for (const KeyEvent& k : keys) s += (s.empty() ? "" : ",") + term::key_name(k);
    return s;
}

// The keys of bytes that arrive in one read, in reads cut at every place, and one byte a
// read: all the same, with nothing left waiting once the timeout has passed.
std::string keys_of(const std::string& bytes) {
    std::string first;
    // Cuts 0 to size split the bytes into two reads (cut 0 makes the first read empty), and size+1
    // stands for the byte-a-time run. For "ab" that is cuts 0, 1 and 2, then 'a' and 'b' fed one
    // at a time.
    for (std::size_t cut = 0; cut <= bytes.size() + 1; ++cut) {
        BbsKeyDecoder d;
        std::vector<KeyEvent> out;
        if (cut <= bytes.size()) {
            // The two reads are 1 ms apart, far inside the Esc timeout, so a sequence split across
            // them must still be joined.
            d.feed(std::string_view(bytes).substr(0, cut), 0, out);
            d.feed(std::string_view(bytes).substr(cut), 1, out);
        } else {
            for (std::size_t i = 0; i < bytes.size(); ++i) d.feed(std::string_view(bytes).substr(i, 1), 1, out);
        }
        // Time 1 is the last feed, so 1 + kEscTimeoutMs lets out any Esc still waiting.
        d.expire(1 + BbsKeyDecoder::kEscTimeoutMs, out);
        const std::string got = names(out);
        // Cut 0 gives the reference that every other way of feeding must match.
        if (cut == 0) first = got;
        EXPECT_EQ(got, first) << "cut at " << cut;
    }
    return first;
}

TEST(BbsKeys, WhatBbsTerminalsSend) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* keys;
    } cases[] = {
        {"Enter as CR", "a\rb", "Char 'a',Enter,Char 'b'"},
        {"Enter as CR LF", "a\r\nb", "Char 'a',Enter,Char 'b'"},
        {"Enter as CR NUL", std::string("a\r\0b", 4), "Char 'a',Enter,Char 'b'"},
        {"two Enters", std::string("\r\0\r\n", 4), "Enter,Enter"},
        {"LF alone", "\n", "Enter"},
        {"Backspace as BS and DEL", "\x08\x7f", "Backspace,Backspace"},
        {"Tab", "\t", "Tab"},
        {"cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", "Up,Down,Right,Left"},
        {"Home, End, Insert, Delete, Page Up and Down as BBS terminals send them", "\x1b[H\x1b[K\x1b[1~\x1b[4~\x1b[@\x1b[3~\x1b[V\x1b[U",
         "Home,End,Home,End,Insert,Delete,PageUp,PageDown"},
        {"Shift-Tab", "\x1b[Z", "BackTab"},
        {"code page 437 bytes are characters of their own", "\x84\xe1", "Code 132,Code 225"},
        {"Esc before a code page 437 byte stands alone", "\x1b\x84", "Esc,Code 132"},
        {"Ctrl-C is Ctrl-Break", "\x03", "CtrlBreak"},
        {"the answer to the attributes query is no key", "x\x1b[<0;1;2;3cy", "Char 'x',Char 'y'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keys_of(c.bytes), c.keys);
    }
}

TEST(BbsKeys, ALoneEscWaitsForTheRestOfASequence) {
    BbsKeyDecoder d;
    std::vector<KeyEvent> out;
    d.feed("\x1b", 1000, out);
    // One millisecond short of the timeout, the Esc must still be held.
    d.expire(1000 + BbsKeyDecoder::kEscTimeoutMs - 1, out);
    EXPECT_TRUE(out.empty());  // a packet later may bring "[A"
    d.expire(1000 + BbsKeyDecoder::kEscTimeoutMs, out);
    EXPECT_EQ(names(out), "Esc");
}

TEST(BbsKeys, BrightBackgroundsOnlyWhenTheClientSaysSo) {
    struct Case {
        std::string bytes;
        bool bright;
    } cases[] = {
        {"\x1b[<0;1;2;3;4c", true}, {"\x1b[<0;2c", true},  {"\x1b[<0;1;3c", false},
        {"\x1b[<0;12c", false},     {"\x1b[0;2c", false},  {"\x1b[?1;2c", false},
        {"\x1b[<0;1", false},  // not finished
    };
    // Only the '<' form counts, and only with a parameter that is exactly 2: "<0;12c" does not
    // count, nor do forms without '<'. An unfinished answer gives nothing.
    for (const Case& c : cases) {
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            BbsKeyDecoder d;
            std::vector<KeyEvent> out;
            d.feed(std::string_view(c.bytes).substr(0, cut), 0, out);
            d.feed(std::string_view(c.bytes).substr(cut), 0, out);
            // take clears the flag, so a second take must return false.
            EXPECT_EQ(d.take_bright_backgrounds(), c.bright) << c.bytes.substr(1) << " cut at " << cut;
            EXPECT_FALSE(d.take_bright_backgrounds());
        }
    }
}

} // namespace
} // namespace frontends::door
