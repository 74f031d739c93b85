#pragma once
// Offsets in the BIOS data area (segment 0040h) that the emulated BIOS keeps.
#include <cstdint>

namespace pc::bda {

inline constexpr std::uint16_t kSegment = 0x0040;
inline constexpr std::uint16_t kShiftFlags = 0x17;     // 0 right shift, 1 left shift, 2 ctrl, 3 alt, 5 num lock, 6 caps lock
inline constexpr std::uint16_t kShiftFlags2 = 0x18;
inline constexpr std::uint16_t kAltKeypad = 0x19;      // the code typed so far with Alt and the keypad
inline constexpr std::uint16_t kKbdHead = 0x1A;        // offsets of the keyboard ring, relative to 0040h
inline constexpr std::uint16_t kKbdTail = 0x1C;
inline constexpr std::uint16_t kKbdBufferStart = 0x1E; // 16 words: holds 15 keys
inline constexpr std::uint16_t kKbdBufferEnd = 0x3E;
inline constexpr std::uint16_t kVideoMode = 0x49;
inline constexpr std::uint16_t kColumns = 0x4A;
inline constexpr std::uint16_t kPageSize = 0x4C;
inline constexpr std::uint16_t kPageStart = 0x4E;
inline constexpr std::uint16_t kCursorPos = 0x50;      // 8 words, one per page: low column, high row
inline constexpr std::uint16_t kCursorShape = 0x60;    // low end line, high start line
inline constexpr std::uint16_t kActivePage = 0x62;
inline constexpr std::uint16_t kCrtcPort = 0x63;
inline constexpr std::uint16_t kBreakFlag = 0x71;      // bit 7 set by Ctrl-Break
inline constexpr std::uint16_t kKbdBufStartPtr = 0x80;
inline constexpr std::uint16_t kKbdBufEndPtr = 0x82;
inline constexpr std::uint16_t kRows = 0x84;           // rows on screen minus one
inline constexpr std::uint16_t kCharHeight = 0x85;
inline constexpr std::uint16_t kKbdStatus3 = 0x96;     // bit 1: last code was the E0 prefix

// Where the power-on BIOS puts its handlers.
inline constexpr std::uint16_t kBiosSegment = 0xF000;
inline constexpr std::uint16_t kKeyboardIrqOffset = 0xE987;
inline constexpr std::uint16_t kIretOffset = 0xFF53;

} // namespace pc::bda
