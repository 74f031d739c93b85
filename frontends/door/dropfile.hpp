#pragma once
// DOOR32.SYS, the drop file that board software writes for a door it starts: one value a
// line, lines ending in CR LF or LF.
//    1 communication type: 0 local, 1 serial, 2 telnet     7 handle
//    2 the connection's handle (a socket for telnet)       8 security level
//    3 baud rate                                           9 time left in minutes
//    4 board software name and version                    10 emulation: 0 ASCII, 1 ANSI,
//    5 user record number                                     2 AVATAR, 3 RIP, 4 MaxGfx
//    6 real name                                          11 node number
// Only what the door needs is read (1, 2, 9, 10); the other lines may hold anything.
#include <string>
#include <string_view>

namespace frontends::door {

enum class CommType { Local = 0, Serial = 1, Telnet = 2 };

struct DropFile {
    CommType comm = CommType::Local;
    int handle = -1;
    int minutes_left = 0;
    int emulation = 1;
};

// A drop file that cannot be read or makes no sense: one line, without the file's name; what
// it quotes of the file is printable ASCII, any other byte written as \xNN.
struct DropFileError {
    std::string message;
};

// Throws DropFileError.
DropFile parse_door32(std::string_view text);
// Reads and parses the file at path (a regular file of at most 64 KiB). Throws DropFileError
// whose message begins with the path.
DropFile read_door32(const std::string& path);

} // namespace frontends::door
