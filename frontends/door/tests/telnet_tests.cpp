/*
 * Tests the door's Telnet layer: the bytes its greeting sends, how receive() separates a client's
 * data from Telnet commands and which answers it writes, and how escape() doubles FFh. Most cases
 * go through expect_filtered, which feeds a fresh, greeted Telnet the input in two reads cut at
 * every position. The checks therefore also cover a command or subnegotiation that is split across
 * reads. One test follows a single Telnet through a sequence of requests, checking that it answers
 * only when an option changes.
 */
#include "frontends/door/telnet.hpp"

#include <gtest/gtest.h>

#include <string>

namespace frontends::door {
namespace {

// The three bytes IAC, verb, option of one option command.
std::string cmd(unsigned char verb, unsigned char option) {
    return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}
// Options the door does not support; the refusal case expects DONT or WONT for each of them.
constexpr unsigned char kTtype = 24, kNaws = 31, kLinemode = 34;

// Feeds the bytes cut after every position, and whole; the data and the answers must not
// depend on where reads end.
void expect_filtered(const std::string& in, const std::string& want_data, const std::string& want_reply) {
    // The cut runs from 0 to in.size() inclusive, so both "all in the second read" and "all in the
    // first read" are tried. A 3-byte command is fed as 0|3, 1|2, 2|1 and 3|0.
    for (std::size_t cut = 0; cut <= in.size(); ++cut) {
        Telnet t;
        // Greeting first, so the door's own requests are outstanding; the client's agreements to
        // them must then draw no answer.
        t.greeting();
        std::string data, reply;
        // Both reads write into the same data and reply, so the checks compare what the two reads
        // produce together.
        t.receive(std::string_view(in).substr(0, cut), data, reply);
        t.receive(std::string_view(in).substr(cut), data, reply);
        EXPECT_EQ(data, want_data) << "cut at " << cut;
        EXPECT_EQ(reply, want_reply) << "cut at " << cut;
    }
}

TEST(Telnet, GreetingAsksForEchoSuppressGoAheadAndBinary) {
    Telnet t;
    EXPECT_EQ(t.greeting(), cmd(kWill, kOptEcho) + cmd(kWill, kOptSga) + cmd(kWill, kOptBinary) +
                                cmd(kDo, kOptSga) + cmd(kDo, kOptBinary));
}

TEST(Telnet, OptionBytesNeverReachTheData) {
    // A window-size subnegotiation whose payload holds an IAC IAC pair; that pair must not be
    // taken as the end, and only IAC SE closes it.
    const std::string sb = std::string{static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kNaws)} +
                           "\x00\x50\xff\xff\x00\x19" + std::string{static_cast<char>(kIac), static_cast<char>(kSe)};
    struct Case {
        const char* what;
        std::string in, data, reply;
    } cases[] = {
        {"the client agrees to everything asked: no answers",
         "a" + cmd(kDo, kOptEcho) + cmd(kDo, kOptSga) + cmd(kDo, kOptBinary) + cmd(kWill, kOptSga) +
             cmd(kWill, kOptBinary) + "b",
         "ab", ""},
        {"IAC IAC is the data byte FFh", std::string("x\xff\xffy", 4), std::string("x\xffy", 3), ""},
        {"a subnegotiation with IAC IAC inside is skipped whole", "1" + std::string(sb) + "2", "12", ""},
        {"what the door does not do is refused", "q" + cmd(kWill, kTtype) + cmd(kWill, kNaws) + cmd(kDo, kLinemode),
         "q", cmd(kDont, kTtype) + cmd(kDont, kNaws) + cmd(kWont, kLinemode)},
        {"two-byte commands (NOP, AYT, GA) vanish", std::string("\xff\xf1" "a\xff\xf6" "b\xff\xf9", 8), "ab", ""},
        {"CR NUL stays for the key decoder", std::string("\r\0", 2), std::string("\r\0", 2), ""},
    };
    // Every case is also checked at every cut through expect_filtered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_filtered(c.in, c.data, c.reply);
    }
}

TEST(Telnet, AnswersOnlyChangesSoThatNoRequestLoops) {
    Telnet t;
    // The greeting sends WILL ECHO, so the first DO ECHO below is the answer to it.
    t.greeting();
    std::string data, reply;
    t.receive(cmd(kDo, kOptEcho) + cmd(kDo, kOptEcho), data, reply);
    EXPECT_EQ(reply, "");  // the answer to our request, then a repeat: both silent
    EXPECT_TRUE(t.us(kOptEcho));
    // Switching ECHO off is a change, so exactly one WONT must come back.
    t.receive(cmd(kDont, kOptEcho), data, reply);
    EXPECT_EQ(reply, cmd(kWont, kOptEcho));  // agreed to switch off, once
    EXPECT_FALSE(t.us(kOptEcho));
    // Cleared so that the next check sees only the answers to the next read.
    reply.clear();
    t.receive(cmd(kDont, kOptEcho) + cmd(kWont, kOptBinary), data, reply);
    EXPECT_EQ(reply, "");  // already off; a refusal of our request needs no answer
    EXPECT_FALSE(t.him(kOptBinary));
    // After the refusal, a fresh DO is a new request and gets WILL. Data stays empty because every
    // read here held only commands.
    t.receive(cmd(kDo, kOptEcho), data, reply);
    EXPECT_EQ(reply, cmd(kWill, kOptEcho));  // the client asks anew: agreed
    EXPECT_EQ(data, "");
}

TEST(Telnet, EscapeDoublesFF) {
    std::string out;
    // The literal is split so that the b after \xff is not read as more hex digits of the escape.
    Telnet::escape(std::string("a\xff" "b\xff\xff", 5), out);
    EXPECT_EQ(out, std::string("a\xff\xff" "b\xff\xff\xff\xff", 8));
}

} // namespace
} // namespace frontends::door
