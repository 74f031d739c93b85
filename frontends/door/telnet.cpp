/*
 * Handles telnet on a raw socket. greeting sends the door's own requests and marks each one asked,
 * so the answers are not answered again. receive walks the input one byte at a time through
 * state_, which lasts between calls, so a command cut between two reads carries on in the next.
 * verb settles WILL/WONT/DO/DONT against the wanted sets and the us_ and him_ tables, and escape
 * doubles FFh in outgoing data.
 */
#include "frontends/door/telnet.hpp"

namespace frontends::door {
namespace {

// ECHO is wanted only on the door's side: the door echoes what the caller types and never asks the
// client to echo.
bool wanted_on_our_side(unsigned char o) { return o == kOptBinary || o == kOptEcho || o == kOptSga; }
bool wanted_on_his_side(unsigned char o) { return o == kOptBinary || o == kOptSga; }

void command(std::string& out, unsigned char verb, unsigned char option) {
    out += static_cast<char>(kIac);
    out += static_cast<char>(verb);
    out += static_cast<char>(option);
}

} // namespace

std::string Telnet::greeting() {
    std::string out;
    for (const unsigned char o : {kOptEcho, kOptSga, kOptBinary}) {
        us_[o].asked = true;
        command(out, kWill, o);
    }
    for (const unsigned char o : {kOptSga, kOptBinary}) {
        him_[o].asked = true;
        command(out, kDo, o);
    }
    return out;
}

void Telnet::verb(unsigned char v, unsigned char option, std::string& reply) {
    // DO and DONT speak of the door's side; WILL and WONT speak of the client's side.
    const bool ours = v == kDo || v == kDont;
    Side& side = ours ? us_[option] : him_[option];
    const bool enable = v == kDo || v == kWill;
    const bool wanted = ours ? wanted_on_our_side(option) : wanted_on_his_side(option);
    const bool was_asked = side.asked;
    // Any answer clears asked, so the next verb for this option counts as a new request.
    side.asked = false;
    if (enable) {
        if (!wanted) {
            command(reply, ours ? kWont : kDont, option);  // refused, as often as asked
            return;
        }
        if (side.on) return;
        side.on = true;
        // A reply goes out only when the client started the exchange. For example, greeting's WILL
        // ECHO sets asked, so the client's DO ECHO turns echo on silently. A later repeated DO
        // ECHO returns early because echo is already on.
        if (!was_asked) command(reply, ours ? kWill : kDo, option);
    } else {
        if (!side.on) return;  // already off (or our request was refused): nothing to say
        side.on = false;
        if (!was_asked) command(reply, ours ? kWont : kDont, option);
    }
}

void Telnet::receive(std::string_view in, std::string& data, std::string& reply) {
    for (const char ch : in) {
        const auto b = static_cast<unsigned char>(ch);
        switch (state_) {
        case State::Data:
            if (b == kIac) state_ = State::Iac;
            else data += ch;
            break;
        case State::Iac:
            if (b == kIac) {
                data += ch;  // IAC IAC: the data byte FFh
                state_ = State::Data;
            } else if (b >= kWill && b <= kDont) {
                verb_ = b;
                state_ = State::Verb;
            } else if (b == kSb) {
                state_ = State::Sb;
            } else {
                state_ = State::Data;  // NOP, GA, AYT, break, ...: nothing for the form
            }
            break;
        case State::Verb:
            verb(verb_, b, reply);
            state_ = State::Data;
            break;
        // Every byte of a subnegotiation is dropped; only IAC is watched for.
        case State::Sb:
            if (b == kIac) state_ = State::SbIac;
            break;
        case State::SbIac:
            // IAC SE ends the subnegotiation; IAC IAC is a data byte inside it.
            state_ = b == kSe ? State::Data : State::Sb;
            break;
        }
    }
}

void Telnet::escape(std::string_view in, std::string& out) {
    for (const char ch : in) {
        out += ch;
        if (static_cast<unsigned char>(ch) == kIac) out += ch;
    }
}

} // namespace frontends::door
