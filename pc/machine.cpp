/*
 * Implements the machine's power-on state, its virtual clock, its ports and the routing of
 * interrupts and keys. Time moves only inside advance_to, which steps from retrace to retrace so
 * the host can pass time and see each finished frame. Each step feeds at most one queued key, as
 * port 60h bytes followed by a call through vector 9, which reset points at the built-in keyboard
 * handler. Host functions get far addresses from a table, so the in-memory vector table can point
 * at them.
 */
#include "pc/machine.hpp"

#include <algorithm>

#include "pc/bios_data.hpp"

namespace pc {

namespace detail {
extern Machine* g_current;
}

namespace {
// A plain function is needed because a Handler takes no arguments; it finds its machine through
// the current binding.
void bios_int9() { machine().bios_keyboard_irq(); }
} // namespace

Machine::Machine() : memory_(kMemorySize, 0) { reset(); }

// Saving the previous pointer and restoring it on destruction lets bindings nest.
Machine::Binding::Binding(Machine& m) : previous_(detail::g_current) { detail::g_current = &m; }
Machine::Binding::~Binding() { detail::g_current = previous_; }

void Machine::reboot() {
    // The clock and frame count survive the reset, so the next retrace stays at
    // frame_start_ns(frames_ + 1).
    const std::int64_t now = now_ns_;
    const std::uint64_t frames = frames_;
    reset();
    now_ns_ = now;
    frames_ = frames;
}

void Machine::reset() {
    static_assert(kBdaBase == static_cast<std::uint32_t>(bda::kSegment) << 4);
    std::fill(memory_.begin(), memory_.end(), 0);
    vga_ = {};
    now_ns_ = 0;
    frames_ = 0;
    interrupts_enabled_ = true;
    keyboard_ = {};
    polls_ = {};
    handlers_ = {};

    // Every vector points at an IRET until someone hooks it; IRQ 1 goes to the BIOS.
    const FarPtr iret{bda::kIretOffset, bda::kBiosSegment};
    for (std::uint32_t n = 0; n < 256; ++n) {
        set_word(n * 4, iret.offset);
        set_word(n * 4 + 2, iret.segment);
    }
    const FarPtr kbd{bda::kKeyboardIrqOffset, bda::kBiosSegment};
    // Registered in both maps, so handler_address(&bios_int9) returns this same address instead of
    // a fresh one.
    handlers_.handlers[kbd.linear()] = &bios_int9;
    handlers_.addresses[&bios_int9] = kbd;
    set_word(9 * 4, kbd.offset);
    set_word(9 * 4 + 2, kbd.segment);

    set_bda_word(bda::kKbdHead, bda::kKbdBufferStart);
    set_bda_word(bda::kKbdTail, bda::kKbdBufferStart);
    set_bda_word(bda::kKbdBufStartPtr, bda::kKbdBufferStart);
    set_bda_word(bda::kKbdBufEndPtr, bda::kKbdBufferEnd);
    set_bda_word(bda::kCrtcPort, 0x3D4);
    // The mode set goes last because it writes into the BIOS data area and video memory that the
    // fill above cleared.
    bios_set_mode(0x03);
}

std::uint8_t Machine::video_mode() const { return bda_byte(bda::kVideoMode) & 0x7F; }

std::uint16_t Machine::bios_cursor_shape() const { return bda_word(bda::kCursorShape); }

// --- clock -------------------------------------------------------------------------------

std::int64_t Machine::next_retrace_ns() const {
    return frame_start_ns(static_cast<std::int64_t>(frames_) + 1);
}

bool Machine::in_retrace() const {
    if (frames_ == 0) return false;
    // Retrace k covers frame_start_ns(k) up to kRetraceNs later: with kLinePeriodNs = 14268184 /
    // 449 = 31777, that is 63554 ns. Before the first retrace, frames_ is 0 and no time counts as
    // retrace.
    return now_ns_ < frame_start_ns(static_cast<std::int64_t>(frames_)) + kRetraceNs;
}

void Machine::advance_to(std::int64_t t_ns) {
    do {
        const std::int64_t retrace = next_retrace_ns();
        // Each step stops at the earlier of t and the next retrace, never before now. From now 0
        // to t 30 ms, the steps end at 14268184 (frame 1), 28536369 (frame 2) and 30000000.
        std::int64_t next = std::max(now_ns_, std::min(t_ns, retrace));
        if (host_) {
            const std::int64_t deadline = host_->next_deadline_ns(*this);
            // A host deadline shortens the step only when it lies strictly between now and the
            // planned stop; a step cut short this way misses the retrace and counts no frame.
            if (deadline > now_ns_ && deadline < next) next = deadline;
            host_->pass_time(*this, next);
        }
        now_ns_ = next;
        if (now_ns_ == retrace) {
            ++frames_;
            if (host_) host_->frame(*this);
        }
        deliver_queued_key();
    } while (now_ns_ < t_ns);
}

// --- ports -------------------------------------------------------------------------------

std::uint8_t Machine::read_input_status() {
    // During retrace bits 0 and 3 are both set; otherwise both are clear.
    auto status = [this] { return static_cast<std::uint8_t>(in_retrace() ? 0x09 : 0x00); };
    std::uint8_t v = status();
    // If a read returns the same value at the same instant as the previous one, time jumps to the
    // end of the current retrace or the start of the next, and the bit is read again. A loop
    // waiting for bit 3 therefore ends after one extra read.
    if (v == polls_.last_status_read && now_ns_ == polls_.last_status_read_ns) {
        // A poll loop: move to the next edge of the retrace bit.
        const std::int64_t edge = in_retrace()
            ? frame_start_ns(static_cast<std::int64_t>(frames_)) + kRetraceNs
            : next_retrace_ns();
        advance_to(edge);
        v = status();
    }
    polls_.last_status_read = v;
    polls_.last_status_read_ns = now_ns_;
    vga_.attribute.index_phase = false;  // reading 3DAh resets the attribute flip-flop
    return v;
}

// 60h, 61h: keyboard controller; 20h: interrupt controller; 3DAh: retrace timing; the rest
// of the VGA's ports: pc/vga.cpp. Unused ports read as FFh and ignore writes.
std::uint8_t Machine::port_in(std::uint16_t port) {
    switch (port) {
    case 0x60: return keyboard_.port60;
    case 0x61: return keyboard_.port61;
    case 0x3DA: return read_input_status();
    default: return vga_.read(port).value_or(0xFF);
    }
}

void Machine::port_out(std::uint16_t port, std::uint8_t value) {
    if (vga_.write(port, value)) return;  // first: the DAC's data port is the busiest
    if (port == 0x61) keyboard_.port61 = value;
    // 20h, end of interrupt: nothing is left pending in this model.
}

// --- interrupts ----------------------------------------------------------------------------

FarPtr Machine::handler_address(Handler fn) {
    if (auto it = handlers_.addresses.find(fn); it != handlers_.addresses.end()) return it->second;
    // New handlers get segment 0800h and offsets 10h apart, starting at 0100h: the first is
    // 0800:0100 (linear 8100h), the next 0800:0110.
    const FarPtr a{handlers_.next_offset, 0x0800};
    handlers_.next_offset = static_cast<std::uint16_t>(handlers_.next_offset + 0x10);
    handlers_.addresses[fn] = a;
    handlers_.handlers[a.linear()] = fn;
    return a;
}

void Machine::call_far(FarPtr address) {
    if (auto it = handlers_.handlers.find(address.linear()); it != handlers_.handlers.end()) it->second();
}

void Machine::set_interrupts_enabled(bool on) {
    interrupts_enabled_ = on;
    // Turning interrupts on replays the bytes held back while they were off, oldest first, each
    // latched in port 60h before its IRQ 1. The flag is tested each time because a handler may
    // turn interrupts off again.
    while (interrupts_enabled_ && !keyboard_.pending_bytes.empty()) {
        keyboard_.port60 = keyboard_.pending_bytes.front();
        keyboard_.pending_bytes.pop_front();
        raise_irq1();
    }
}

void Machine::interrupt(std::uint8_t n, Regs& r) {
    switch (n) {
    // Services 10h, 16h and 21h reach the built-in code even if the program changed their vectors;
    // other numbers go through the vector table.
    case 0x10: int10(r); break;
    case 0x16: int16(r); break;
    case 0x21: int21(r); break;
    default: call_far(get_vector(n)); break;
    }
}

// Vector 9 is read from memory on each call, so a program's hook takes effect at once.
void Machine::raise_irq1() { call_far({word(9 * 4), word(9 * 4 + 2)}); }

void Machine::keyboard_byte(std::uint8_t scan_code) {
    if (!interrupts_enabled_) {
        keyboard_.pending_bytes.push_back(scan_code);
        return;
    }
    keyboard_.port60 = scan_code;
    raise_irq1();
}

bool Machine::key_in_flight() const { return keyboard_.buffer_gets < keyboard_.in_flight_until; }

void Machine::deliver_queued_key() {
    if (keyboard_.queue.empty() || !interrupts_enabled_ || key_in_flight()) return;
    KeyStroke k = std::move(keyboard_.queue.front());
    keyboard_.queue.pop_front();
    const std::uint64_t before = keyboard_.buffer_puts;
    for (std::uint8_t b : k.bytes) keyboard_byte(b);
    // If the stroke put words into the BIOS buffer, the next key waits for the gets to catch up:
    // with 5 puts before and 6 after, key_in_flight() stays true until buffer_gets reaches 6. A
    // stroke that put no word leaves the next key free to go at the next step.
    if (keyboard_.buffer_puts > before) keyboard_.in_flight_until = keyboard_.buffer_puts;
}

} // namespace pc
