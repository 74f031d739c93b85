#pragma once
// Text console: cursor placement, colours, character output straight into colour text
// memory, keys through the BIOS keyboard service, delays and Ctrl-Break handling.
// Coordinates are 1-based (column 1-80, row 1-25); the window is the whole screen.
#include <cstdint>
#include <string_view>

#include "rtl/shortstring.hpp"

namespace console {

struct State {
    std::uint8_t text_attr = 0x07;     // TextAttr: attribute of everything written
    std::uint8_t startup_attr = 0x07;  // attribute under the cursor at start, bit 7 cleared
    struct Window {
        std::uint8_t left = 0, top = 0, right = 79, bottom = 24;  // 0-based, inclusive
    } window{};
    bool break_pending = false;        // set by the int 1Bh handler
    std::uint8_t pending_scan = 0;     // second half of an extended key, 0 when none
};

extern State state;

// Start-up: switch to mode 3 unless the mode is 0-3 or 7, take the start-up attribute,
// hook Ctrl-Break (interrupt vector 1Bh). Resets all console state.
void Init();

void TextMode(std::uint8_t Mode);
void GotoXY(std::uint8_t X, std::uint8_t Y);
std::uint8_t WhereX();
std::uint8_t WhereY();
void TextColor(std::uint8_t C);
void TextBackground(std::uint8_t C);
inline std::uint8_t TextAttr() { return state.text_attr; }
void ClrScr();

// Writes at the cursor in TextAttr; obeys 7, 8, 10 and 13, wraps and scrolls.
void Write(std::string_view s);
void Write(char c);
inline void Write(const rtl::ShortString& s) { Write(s.view()); }

bool KeyPressed();
// Extended keys give 0, then the scan code on the next call.
char ReadKey();
void Delay(std::uint16_t ms);

} // namespace console
