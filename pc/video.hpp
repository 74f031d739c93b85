#pragma once
// What the screen shows, worked out in one place from the VGA's registers and memory:
// front ends, dumps, screenshots and recordings read the screen through this and decode
// no register themselves.
//
//   text (mode 3)   80x25 cells from B800h, from the CRTC start address on, wrapping in the
//                   32 KiB window; attribute bits 0-3 foreground, 4-6 background, bit 7
//                   blink (or a bright background while blinking is off); blinking text is
//                   hidden every other 16 frames, the cursor every other 8
//   mode 13h        320x200 indices, each pixel row scanned twice: scan line n above the
//                   line compare shows memory from the start address (counted in 4-byte
//                   units: chain-4 doubleword mode), from the line compare down memory from
//                   0; addresses past the 64 KiB window show colour 0
//   DAC             256 entries of 6 bits, given as 8-bit RGB: round(v x 255 / 63)
#include <array>
#include <cstdint>
#include <vector>

namespace pc {

class Machine;

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextCells = kTextColumns * kTextRows;
inline constexpr int kCellScanLines = 16;
inline constexpr int kScanLines = 400;
inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;
inline constexpr std::size_t kGraphicsBytes = static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight;
inline constexpr std::uint64_t kTextBlinkFrames = 16;
inline constexpr std::uint64_t kCursorBlinkFrames = 8;

// Whether the machine shows text cells or mode 13h pixels.
bool graphics_mode(const Machine& m);

struct TextCell {
    std::uint8_t ch = ' ';
    std::uint8_t fg = 7;          // text colour 0..15
    std::uint8_t bg = 0;          // 0..7 while blinking is on, 0..15 while it is off
    bool blinking = false;        // attribute bit 7 with blinking on
    bool blink_hidden = false;    // blinking and in the off half of its period this frame
    friend bool operator==(const TextCell&, const TextCell&) = default;
};

struct TextCursor {
    int col = 0, row = 0;         // 0-based cell of the cursor on the screen, start address applied
    int location = 0;             // the CRTC cursor location as the program set it: a cell of
                                  // text memory, counted from its start
    std::uint8_t start_line = 0;  // scan lines of the cell that it covers
    std::uint8_t end_line = 0;
    bool switched_off = false;    // CRTC cursor start bit 5
    bool enabled = false;         // not switched off, a shape of at least one line, on the page
    bool phase_on = false;        // enabled and in the on half of its blink this frame
};

// The visible page: cells row by row, the cursor.
struct TextPage {
    std::array<TextCell, kTextCells> cells{};
    TextCursor cursor;
    const TextCell& at(int col, int row) const { return cells[static_cast<std::size_t>(row * kTextColumns + col)]; }
};

void text_page(const Machine& m, TextPage& out);
TextCursor text_cursor(const Machine& m);
// The visible page as stored: (character, attribute) x 2000, row by row.
std::array<std::uint8_t, kTextCells * 2> text_page_bytes(const Machine& m);

// Mode 13h: the colour index of each pixel of scan line `line` (0..399), 320 of them.
void graphics_scan_line(const Machine& m, int line, std::uint8_t* out);

// The DAC as 0x00RRGGBB.
std::array<std::uint32_t, 256> palette_rgb(const Machine& m);
// The 16 text colours: through the attribute controller's palette to the DAC.
std::array<std::uint32_t, 16> text_colours(const Machine& m);

// The scan lines in which a picture may differ from the one before it.
struct ChangedRows {
    bool known = false;       // false: any line may have changed
    int first = 0, last = 0;  // [first, last) when known
    // Lines changed in either of two successive changes.
    void add(const ChangedRows& later);
    bool contains(int row) const { return !known || (row >= first && row < last); }
};

// Tells from frame to frame whether the screen shows something new, and where. Comparing
// what a picture is made of costs far less than making the picture, and a program that
// waits for a key changes nothing of it.
class VideoWatcher {
public:
    // cursor_blink: whether the cursor's blink phase counts as a change (it does where the
    // picture draws the cursor, not where a terminal blinks a cursor of its own).
    explicit VideoWatcher(bool cursor_blink = true) : cursor_blink_(cursor_blink) {}
    // Looks at the machine now; true when the picture differs from the last look, with the
    // scan lines that can differ in changes.
    bool update(const Machine& m, ChangedRows& changes);
    // True when the last update saw the program change something (registers, DAC, video
    // memory), not only the cursor or text blinking by the frame count.
    bool content_changed() const { return content_changed_; }
    // The next update reports a change, whatever it finds.
    void forget() { have_before_ = false; }

private:
    struct State {
        std::vector<std::uint8_t> registers;  // mode, CRTC, attribute palette, blink, DAC
        std::vector<std::uint8_t> cells;      // text: the visible page
        std::uint8_t cursor_phase = 0;        // text: 1 while the cursor shows
        std::uint8_t blink_phase = 0;         // text: 1 while blinking characters are off
    };
    bool cursor_blink_;
    State now_, before_;
    bool have_before_ = false;
    bool content_changed_ = true;
    std::vector<std::uint8_t> graphics_;  // the mode 13h frame buffer of the previous frame
};

} // namespace pc
