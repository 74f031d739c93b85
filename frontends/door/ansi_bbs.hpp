#pragma once
// The screen as a BBS terminal shows it (80x25 cells of a code page 437 character and two of
// the 16 PC colours) and the writer that turns changes of it into ANSI-BBS bytes: cursor
// position and forward, erase display, SGR 0, 1 (bright foreground), 5 (bright background
// once the client has switched to them), 30-37 and 40-47, cursor shown or hidden. Only
// changed cells are sent; a blank needs no foreground, a full block no background.
#include <array>
#include <cstdint>
#include <string>

namespace frontends::door {

inline constexpr int kCols = 80;
inline constexpr int kRows = 25;

struct BbsCell {
    std::uint8_t ch = ' ';
    std::uint8_t fg = 7;  // PC colour numbers: 0 black, 1 blue, 2 green, ... 15 white
    std::uint8_t bg = 0;  // 0..15; 8..15 only where the client has bright backgrounds
    friend bool operator==(const BbsCell&, const BbsCell&) = default;
};

struct BbsScreen {
    std::array<BbsCell, kCols * kRows> cells{};
    bool cursor_visible = false;
    int cursor_col = 0;  // 0-based
    int cursor_row = 0;
    BbsCell& at(int col, int row) { return cells[static_cast<std::size_t>(row * kCols + col)]; }
    const BbsCell& at(int col, int row) const { return cells[static_cast<std::size_t>(row * kCols + col)]; }
};

// The character a BBS terminal can be sent for a code page 437 cell: the control codes that
// a terminal acts on instead of drawing (BEL, BS, TAB, LF, FF, CR, SUB, ESC) become the
// nearest drawn character, NUL and FFh a space.
std::uint8_t sendable(std::uint8_t ch);

// The SGR parameter of a PC colour's low three bits (PC blue 1 is ANSI 4).
int ansi_colour(int pc_colour);

class AnsiBbsWriter {
public:
    // Whether bright backgrounds may be sent (SGR 5 after the client's switch to them);
    // without, a bright background is sent as its dark half. A change forgets the screen.
    void set_bright_backgrounds(bool on);
    bool bright_backgrounds() const { return bright_bg_; }
    // The client's screen is unknown: the next update clears it and paints what is not blank.
    void forget() { known_ = false; }
    // Appends to out the bytes that turn what is shown into next.
    void update(const BbsScreen& next, std::string& out);
    // Cells that someone else wrote over (a notice): the next update repaints them.
    void forget_row(int row);

private:
    BbsCell normalised(BbsCell c) const;
    void clear(std::string& out);
    void move_to(int col, int row, std::string& out);
    void set_pen(const BbsCell& c, std::string& out);
    bool pen_draws(const BbsCell& c) const;

    BbsScreen shown_;
    std::array<bool, kCols * kRows> unknown_{};
    bool known_ = false;
    bool bright_bg_ = false;
    int cur_col_ = -1;  // the client's cursor, -1 when unknown
    int cur_row_ = -1;
    bool pen_known_ = false;
    std::uint8_t pen_fg_ = 7;
    std::uint8_t pen_bg_ = 0;
    bool cursor_shown_ = true;  // a terminal shows its cursor until told otherwise
    bool cursor_known_ = false;
};

} // namespace frontends::door
