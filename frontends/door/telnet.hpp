#pragma once
// The telnet side of a raw socket: what the door offers when it starts (it echoes, it sends
// binary, no go-ahead), the answers to the client's requests, and the data bytes with every
// command, option and subnegotiation taken out. Each option is answered only when its state
// changes, so that two ends never loop on a request.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace frontends::door {

inline constexpr unsigned char kIac = 255;
inline constexpr unsigned char kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
inline constexpr unsigned char kOptBinary = 0, kOptEcho = 1, kOptSga = 3;

class Telnet {
public:
    // The door's requests: WILL ECHO, WILL SGA, DO SGA, WILL BINARY, DO BINARY.
    std::string greeting();
    // Bytes read from the socket: data appended to data, answers to send appended to reply.
    // A command may be cut anywhere between reads.
    void receive(std::string_view in, std::string& data, std::string& reply);
    // Data for the socket: every FFh doubled.
    static void escape(std::string_view in, std::string& out);

    bool us(unsigned char option) const { return us_[option].on; }
    bool him(unsigned char option) const { return him_[option].on; }

private:
    enum class State : std::uint8_t { Data, Iac, Verb, Sb, SbIac };
    struct Side {
        bool on = false;
        bool asked = false;  // a request of ours waits for its answer
    };
    void verb(unsigned char verb, unsigned char option, std::string& reply);

    State state_ = State::Data;
    unsigned char verb_ = 0;
    std::array<Side, 256> us_{};   // options on the door's side (WILL/WONT)
    std::array<Side, 256> him_{};  // options on the client's side (DO/DONT)
};

} // namespace frontends::door
