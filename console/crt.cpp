/*
 * Implements a text console on the pc:: BIOS and memory calls, writing output straight into text
 * memory at the cursor that int 10h reports. The shared state holds the attribute, the window and
 * the Ctrl-Break bookkeeping. Init must run first: it resets state, fixes the mode, takes the
 * start-up attribute and installs the int 1Bh handler. That handler only sets a flag, which
 * check_break acts on from Write and around ReadKey's blocking read.
 */
#include "console/crt.hpp"

#include "pc/pc.hpp"
#include "rtl/system.hpp"

namespace console {

State state{};

namespace {

constexpr std::uint8_t kColumns = 80;
constexpr std::uint8_t kCtrlBreakVector = 0x1B;
constexpr int kCtrlBreakExitCode = 255;

// The BIOS keyboard handler calls int 1Bh when Ctrl-Break is pressed, after it has
// emptied its buffer and put 0000h in it. The stop itself waits for the next console
// operation, where the program is in a state to unwind.
void on_ctrl_break() { state.break_pending = true; }

struct Cursor {
    std::uint8_t x, y;  // 0-based
};

Cursor read_cursor() {
    pc::Regs r;
    r.ax = 0x0300;
    r.bx = 0;
    pc::int10(r);
    return {r.dl(), r.dh()};
}

void set_cursor(Cursor c) {
    pc::Regs r;
    r.ax = 0x0200;
    r.bx = 0;
    r.set_dh(c.y);
    r.set_dl(c.x);
    pc::int10(r);
}

// Each cell is two bytes, character then attribute: 0-based column 5, row 3 is (3 * 80 + 5) * 2 =
// 490.
std::uint16_t cell_offset(std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint16_t>((y * kColumns + x) * 2);
}

void put_cell(std::uint8_t x, std::uint8_t y, std::uint8_t ch, std::uint8_t attr) {
    std::uint8_t* cell = pc::mem(pc::kTextSegment, cell_offset(x, y));
    cell[0] = ch;
    cell[1] = attr;
}

// Moves rows top+1 to bottom up by one and blanks the bottom row in the current attribute; the old
// top row is lost.
void scroll_up() {
    const auto& w = state.window;
    for (int y = w.top; y < w.bottom; ++y) {
        for (int x = w.left; x <= w.right; ++x) {
            const std::uint8_t* from = pc::mem(pc::kTextSegment, cell_offset(std::uint8_t(x), std::uint8_t(y + 1)));
            put_cell(std::uint8_t(x), std::uint8_t(y), from[0], from[1]);
        }
    }
    for (int x = w.left; x <= w.right; ++x) put_cell(std::uint8_t(x), w.bottom, ' ', state.text_attr);
}

void write_raw(std::string_view s) {
    const auto& w = state.window;
    // The cursor is tracked locally and handed to the BIOS once at the end, so each character
    // costs no int 10h call.
    Cursor c = read_cursor();
    for (char ch : s) {
        const auto code = static_cast<std::uint8_t>(ch);
        switch (code) {
        case 7:  // the beep is not sounded
            break;
        case 8:
            // Backspace moves left without erasing and stops at the left edge. Line feed keeps the
            // column; only carriage return resets it.
            if (c.x > w.left) --c.x;
            break;
        case 10:
            ++c.y;
            break;
        case 13:
            c.x = w.left;
            break;
        default:
            put_cell(c.x, c.y, code, state.text_attr);
            if (++c.x > w.right) {
                c.x = w.left;
                ++c.y;
            }
            break;
        }
        // Checked after every character, so both a wrap and a line feed on the bottom row scroll
        // and keep the cursor on that row.
        if (c.y > w.bottom) {
            scroll_up();
            c.y = w.bottom;
        }
    }
    set_cursor(c);
}

// Empties the keyboard buffer, echoes ^C and stops the program with exit code 255.
void check_break() {
    if (!state.break_pending) return;
    state.break_pending = false;
    state.pending_scan = 0;
    // AH = 01h reports an empty buffer through the zero flag; each key still waiting is removed
    // with AH = 00h.
    for (;;) {
        pc::Regs r;
        r.ax = 0x0100;
        pc::int16(r);
        if (r.zero) break;
        r.ax = 0x0000;
        pc::int16(r);
    }
    write_raw("^C\r\n");
    rtl::Halt(kCtrlBreakExitCode);
}

} // namespace

void Init() {
    state = {};
    // BIOS data byte 0040:0049 is the current video mode; 0-3 and 7 are the text modes left as
    // they are.
    const std::uint8_t mode = *pc::mem(0x0040, 0x0049);
    if (!(mode <= 3 || mode == 7)) {
        pc::Regs r;
        r.ax = 0x0003;
        pc::int10(r);
    }
    const Cursor c = read_cursor();
    // Bit 7 is cleared so the start-up attribute never blinks: 9Eh becomes 1Eh.
    state.startup_attr = pc::mem(pc::kTextSegment, cell_offset(c.x, c.y))[1] & 0x7F;
    state.text_attr = state.startup_attr;
    pc::set_vector(kCtrlBreakVector, pc::handler_address(&on_ctrl_break));
}

void TextMode(std::uint8_t Mode) {
    pc::Regs r;
    r.ax = Mode;  // AH = 00h set mode
    pc::int10(r);
    state.window = {};
    state.text_attr = state.startup_attr;
}

void GotoXY(std::uint8_t X, std::uint8_t Y) {
    const auto& w = state.window;
    // Coordinates are 1-based and relative to the window. Anything outside it, 0 included, leaves
    // the cursor where it is.
    if (X < 1 || Y < 1 || X > w.right - w.left + 1 || Y > w.bottom - w.top + 1) return;
    set_cursor({static_cast<std::uint8_t>(w.left + X - 1), static_cast<std::uint8_t>(w.top + Y - 1)});
}

std::uint8_t WhereX() { return static_cast<std::uint8_t>(read_cursor().x - state.window.left + 1); }
std::uint8_t WhereY() { return static_cast<std::uint8_t>(read_cursor().y - state.window.top + 1); }

void TextColor(std::uint8_t C) {
    // Keeps background bits 4-6, takes the foreground from the low nibble and sets blink for any C
    // of 16 or more. 143 gives 8Fh, while a C below 16 clears an existing blink bit.
    state.text_attr = static_cast<std::uint8_t>((state.text_attr & 0x70) | (C & 0x0F) | (C >= 16 ? 0x80 : 0));
}

void TextBackground(std::uint8_t C) {
    state.text_attr = static_cast<std::uint8_t>((state.text_attr & 0x8F) | ((C & 0x07) << 4));
}

// Not a break point: the exit procedure clears the screen on its way out.
void ClrScr() {
    const auto& w = state.window;
    for (int y = w.top; y <= w.bottom; ++y)
        for (int x = w.left; x <= w.right; ++x) put_cell(std::uint8_t(x), std::uint8_t(y), ' ', state.text_attr);
    set_cursor({w.left, w.top});
}

void Write(std::string_view s) {
    check_break();
    write_raw(s);
}

void Write(char c) { Write(std::string_view(&c, 1)); }

bool KeyPressed() {
    if (state.pending_scan != 0) return true;
    pc::Regs r;
    r.ax = 0x0100;
    pc::int16(r);
    return !r.zero;
}

char ReadKey() {
    if (state.pending_scan != 0) {
        const auto scan = static_cast<char>(state.pending_scan);
        state.pending_scan = 0;
        return scan;
    }
    check_break();
    pc::Regs r;
    r.ax = 0x0000;
    pc::int16(r);
    check_break();  // Ctrl-Break pressed while waiting: its 0000h word is what came back
    const std::uint8_t ch = r.al();
    const std::uint8_t scan = r.ah();
    // A zero character with a zero scan code is returned as 3.
    if (ch != 0) return static_cast<char>(ch);
    if (scan == 0) return 3;
    // Extended key: 0 now, then its scan code on the next ReadKey. KeyPressed reports that code as
    // a waiting key.
    state.pending_scan = scan;
    return 0;
}

void Delay(std::uint16_t ms) {
    // Widened before the multiply, so 65535 ms becomes 65,535,000 us without overflow.
    if (ms != 0) pc::burn_us(std::int64_t{ms} * 1000);
}

} // namespace console
