// The BIOS keyboard: the IRQ 1 handler (vector 9 at power-on) that turns set-1 scan codes
// into words in the 16-word ring at 0040:001E (15 keys; one more is dropped), and int 16h:
//   00h wait for a key and take it (AX = scan << 8 | character)
//   01h peek: ZF set when none waits, else AX as for 00h
//   02h shift flags in AL
// Ctrl-Break empties the ring, puts 0000h in it, sets bit 7 of 0040:0071 and calls int 1Bh.
#include <array>

#include "pc/bios_data.hpp"
#include "pc/machine.hpp"

namespace pc {
namespace {

struct KeyCodes {
    std::uint16_t normal, shift, ctrl, alt;
};

// Words for scan codes 00h-58h (0 = the key gives nothing). Letters get upper case from
// Shift xor Caps Lock in the handler.
constexpr std::array<KeyCodes, 0x59> make_table() {
    std::array<KeyCodes, 0x59> t{};
    auto key = [&t](int sc, char n, char s) {
        t[static_cast<std::size_t>(sc)] = {static_cast<std::uint16_t>(sc << 8 | static_cast<unsigned char>(n)),
                                           static_cast<std::uint16_t>(sc << 8 | static_cast<unsigned char>(s)), 0,
                                           static_cast<std::uint16_t>(sc << 8)};
    };
    const char* row1n = "1234567890-=";
    const char* row1s = "!@#$%^&*()_+";
    for (int i = 0; i < 12; ++i) key(0x02 + i, row1n[i], row1s[i]);
    const char* q = "qwertyuiop[]";
    const char* qs = "QWERTYUIOP{}";
    for (int i = 0; i < 12; ++i) key(0x10 + i, q[i], qs[i]);
    const char* a = "asdfghjkl;'`";
    const char* as = "ASDFGHJKL:\"~";
    for (int i = 0; i < 12; ++i) key(0x1E + i, a[i], as[i]);
    key(0x2B, '\\', '|');
    const char* z = "zxcvbnm,./";
    const char* zs = "ZXCVBNM<>?";
    for (int i = 0; i < 10; ++i) key(0x2C + i, z[i], zs[i]);
    key(0x39, ' ', ' ');
    t[0x01] = {0x011B, 0x011B, 0x011B, 0};
    t[0x0E] = {0x0E08, 0x0E08, 0x0E7F, 0};
    t[0x0F] = {0x0F09, 0x0F00, 0, 0};
    t[0x1C] = {0x1C0D, 0x1C0D, 0x1C0A, 0};
    t[0x37] = {0x372A, 0x372A, 0, 0};
    t[0x4A] = {0x4A2D, 0x4A2D, 0, 0};
    t[0x4E] = {0x4E2B, 0x4E2B, 0, 0};
    for (int f = 0; f < 10; ++f) {
        t[static_cast<std::size_t>(0x3B + f)] = {static_cast<std::uint16_t>((0x3B + f) << 8),
                                                 static_cast<std::uint16_t>((0x54 + f) << 8),
                                                 static_cast<std::uint16_t>((0x5E + f) << 8),
                                                 static_cast<std::uint16_t>((0x68 + f) << 8)};
    }
    t[0x57] = {0x8500, 0x8700, 0x8900, 0x8B00};
    t[0x58] = {0x8600, 0x8800, 0x8A00, 0x8C00};
    // Cursor block (keypad with Num Lock off, or the grey keys).
    for (int sc : {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53})
        t[static_cast<std::size_t>(sc)] = {static_cast<std::uint16_t>(sc << 8), static_cast<std::uint16_t>(sc << 8), 0, 0};
    return t;
}

constexpr auto kTable = make_table();

// Keypad digits with Num Lock on (or Shift held).
char keypad_char(std::uint8_t sc) {
    switch (sc) {
    case 0x47: return '7'; case 0x48: return '8'; case 0x49: return '9';
    case 0x4B: return '4'; case 0x4C: return '5'; case 0x4D: return '6';
    case 0x4F: return '1'; case 0x50: return '2'; case 0x51: return '3';
    case 0x52: return '0'; case 0x53: return '.';
    default: return 0;
    }
}

} // namespace

int Machine::bios_buffer_count() const {
    const int head = bda_word(bda::kKbdHead);
    const int tail = bda_word(bda::kKbdTail);
    const int size = bda::kKbdBufferEnd - bda::kKbdBufferStart;
    return ((tail - head + size) % size) / 2;
}

bool Machine::bios_buffer_put(std::uint16_t word) {
    const std::uint16_t head = bda_word(bda::kKbdHead);
    const std::uint16_t tail = bda_word(bda::kKbdTail);
    std::uint16_t next = static_cast<std::uint16_t>(tail + 2);
    if (next >= bda::kKbdBufferEnd) next = bda::kKbdBufferStart;
    if (next == head) return false;  // full: the key is lost (a real BIOS beeps)
    set_bda_word(tail, word);
    set_bda_word(bda::kKbdTail, next);
    ++keyboard_.buffer_puts;
    return true;
}

std::optional<std::uint16_t> Machine::bios_buffer_get(bool remove) {
    const std::uint16_t head = bda_word(bda::kKbdHead);
    const std::uint16_t tail = bda_word(bda::kKbdTail);
    if (head == tail) return std::nullopt;
    const std::uint16_t word = bda_word(head);
    if (remove) {
        std::uint16_t next = static_cast<std::uint16_t>(head + 2);
        if (next >= bda::kKbdBufferEnd) next = bda::kKbdBufferStart;
        set_bda_word(bda::kKbdHead, next);
        ++keyboard_.buffer_gets;
    }
    return word;
}

void Machine::bios_keyboard_irq() {
    std::uint8_t& flags = bda_byte(bda::kShiftFlags);
    std::uint8_t& status3 = bda_byte(bda::kKbdStatus3);
    const std::uint8_t code = port_in(0x60);
    auto eoi = [this] { port_out(0x20, 0x20); };
    if (code == 0xE0) {
        status3 |= 0x02;
        eoi();
        return;
    }
    const bool e0 = (status3 & 0x02) != 0;
    status3 &= static_cast<std::uint8_t>(~0x02);
    const bool make = (code & 0x80) == 0;
    const std::uint8_t sc = code & 0x7F;

    auto set_flag = [&flags, make](std::uint8_t bit) {
        if (make) flags |= bit;
        else flags &= static_cast<std::uint8_t>(~bit);
    };
    switch (sc) {
    case 0x2A: if (!e0) set_flag(0x02); eoi(); return;  // E0 2A is a fake shift of the grey keys
    case 0x36: if (!e0) set_flag(0x01); eoi(); return;
    case 0x1D: set_flag(0x04); eoi(); return;
    case 0x38:
        set_flag(0x08);
        // Alt let go after digits on the keypad: the code they make, with scan code 0.
        if (!make && bda_byte(bda::kAltKeypad) != 0) {
            bios_buffer_put(bda_byte(bda::kAltKeypad));
            bda_byte(bda::kAltKeypad) = 0;
        }
        eoi();
        return;
    case 0x3A: if (make) flags ^= 0x40; eoi(); return;
    case 0x45: if (make && !(flags & 0x04)) flags ^= 0x20; eoi(); return;
    default: break;
    }
    if (!make || sc >= kTable.size()) {
        eoi();
        return;
    }
    const bool shift = (flags & 0x03) != 0, ctrl = (flags & 0x04) != 0, alt = (flags & 0x08) != 0;
    // Alt held with the keypad's digits types a character by its decimal code.
    if (alt && !ctrl && !e0 && keypad_char(sc) >= '0' && keypad_char(sc) <= '9') {
        std::uint8_t& code = bda_byte(bda::kAltKeypad);
        code = static_cast<std::uint8_t>(code * 10 + (keypad_char(sc) - '0'));
        eoi();
        return;
    }
    if (sc == 0x46 && ctrl) {  // Ctrl-Break (Pause with Ctrl sends E0 46)
        while (bios_buffer_get(true)) {}
        bios_buffer_put(0x0000);
        bda_byte(bda::kBreakFlag) |= 0x80;
        eoi();
        Regs r;
        interrupt(0x1B, r);
        return;
    }
    std::uint16_t word = 0;
    const KeyCodes& k = kTable[sc];
    if (e0 && sc == 0x35) word = 0x352F;       // grey /
    else if (e0 && sc == 0x1C) word = 0x1C0D;  // grey Enter
    else if (!e0 && keypad_char(sc) && ((flags & 0x20) != 0) != shift) word = static_cast<std::uint16_t>(sc << 8 | keypad_char(sc));
    else if (alt) word = k.alt;
    else if (ctrl) word = k.ctrl;
    else {
        word = shift ? k.shift : k.normal;
        const char c = static_cast<char>(word & 0xFF);
        if ((flags & 0x40) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            word = static_cast<std::uint16_t>(word ^ 0x20);  // Caps Lock flips the letter's case
    }
    if (ctrl && !alt && sc >= 0x10 && sc <= 0x32) {
        const char c = static_cast<char>(k.normal & 0xFF);
        if (c >= 'a' && c <= 'z') word = static_cast<std::uint16_t>(sc << 8 | (c - 'a' + 1));
    }
    if (word != 0) bios_buffer_put(word);
    eoi();
}

void Machine::int16(Regs& r) {
    switch (r.ah()) {
    case 0x00:
    case 0x10:
        for (;;) {
            if (auto w = bios_buffer_get(true)) {
                r.ax = *w;
                polls_.empty_key_polls = 0;
                return;
            }
            advance_to(next_retrace_ns());  // the BIOS halts until the next interrupt
        }
    case 0x01:
    case 0x11:
        if (auto w = bios_buffer_get(false)) {
            r.ax = *w;
            r.zero = false;
            polls_.empty_key_polls = 0;
        } else {
            if (polls_.empty_key_poll_ns != now_ns_) {
                polls_.empty_key_poll_ns = now_ns_;
                polls_.empty_key_polls = 0;
            }
            if (++polls_.empty_key_polls >= 3) {
                advance_to(next_retrace_ns());  // a wait loop: let a frame pass
                polls_.empty_key_poll_ns = now_ns_;
                polls_.empty_key_polls = 1;
            } else {
                advance_to(now_ns_);  // still a yield point: the front end may deliver a key
            }
            r.zero = true;
            if (auto w2 = bios_buffer_get(false)) {
                r.ax = *w2;
                r.zero = false;
            }
        }
        break;
    case 0x02:
    case 0x12:
        r.set_al(bda_byte(bda::kShiftFlags));
        break;
    default: break;
    }
}

} // namespace pc
