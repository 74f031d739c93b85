#include "pc/machine.hpp"

#include <algorithm>

#include "pc/bios_data.hpp"

namespace pc {

namespace detail {
extern Machine* g_current;
}

namespace {
void bios_int9() { machine().bios_keyboard_irq(); }
} // namespace

Machine::Machine() : memory_(kMemorySize, 0) { reset(); }

Machine::Binding::Binding(Machine& m) : previous_(detail::g_current) { detail::g_current = &m; }
Machine::Binding::~Binding() { detail::g_current = previous_; }

void Machine::reset() {
    std::fill(memory_.begin(), memory_.end(), 0);
    dac_ = {};
    crtc_ = {};
    attr_ = {};
    now_ns_ = 0;
    frames_ = 0;
    last_status_read_ = -1;
    last_status_read_ns_ = -1;
    empty_key_poll_ns_ = -1;
    empty_key_polls_ = 0;
    port60_ = 0;
    port61_ = 0;
    interrupts_enabled_ = true;
    pending_bytes_.clear();
    key_queue_.clear();
    buffer_puts_ = buffer_gets_ = in_flight_until_ = 0;
    handler_addresses_.clear();
    handlers_.clear();
    next_handler_offset_ = 0x0100;

    // Every vector points at an IRET until someone hooks it; IRQ 1 goes to the BIOS.
    const FarPtr iret{bda::kIretOffset, bda::kBiosSegment};
    auto poke = [this](std::uint32_t at, std::uint16_t v) {
        memory_[at] = static_cast<std::uint8_t>(v);
        memory_[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    for (std::uint32_t n = 0; n < 256; ++n) {
        poke(n * 4, iret.offset);
        poke(n * 4 + 2, iret.segment);
    }
    const FarPtr kbd{bda::kKeyboardIrqOffset, bda::kBiosSegment};
    handlers_[kbd.linear()] = &bios_int9;
    handler_addresses_[&bios_int9] = kbd;
    poke(9 * 4, kbd.offset);
    poke(9 * 4 + 2, kbd.segment);

    const std::uint32_t b = bda::kSegment << 4;
    poke(b + bda::kKbdHead, bda::kKbdBufferStart);
    poke(b + bda::kKbdTail, bda::kKbdBufferStart);
    poke(b + bda::kKbdBufStartPtr, bda::kKbdBufferStart);
    poke(b + bda::kKbdBufEndPtr, bda::kKbdBufferEnd);
    poke(b + bda::kCrtcPort, 0x3D4);
    bios_set_mode(0x03);
}

std::uint8_t Machine::video_mode() const { return memory_[(bda::kSegment << 4) + bda::kVideoMode] & 0x7F; }

std::uint16_t Machine::bios_cursor_shape() const {
    const std::uint32_t at = (bda::kSegment << 4) + bda::kCursorShape;
    return static_cast<std::uint16_t>(memory_[at] | (memory_[at + 1] << 8));
}

// --- clock -------------------------------------------------------------------------------

std::int64_t Machine::next_retrace_ns() const {
    return frame_start_ns(static_cast<std::int64_t>(frames_) + 1);
}

bool Machine::in_retrace() const {
    if (frames_ == 0) return false;
    return now_ns_ < frame_start_ns(static_cast<std::int64_t>(frames_)) + kRetraceNs;
}

void Machine::advance_to(std::int64_t t_ns) {
    do {
        const std::int64_t retrace = next_retrace_ns();
        std::int64_t next = std::max(now_ns_, std::min(t_ns, retrace));
        if (host_) {
            const std::int64_t deadline = host_->next_deadline_ns(*this);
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
    auto status = [this] { return static_cast<std::uint8_t>(in_retrace() ? 0x09 : 0x00); };
    std::uint8_t v = status();
    if (v == last_status_read_ && now_ns_ == last_status_read_ns_) {
        // A poll loop: move to the next edge of the retrace bit.
        const std::int64_t edge = in_retrace()
            ? frame_start_ns(static_cast<std::int64_t>(frames_)) + kRetraceNs
            : next_retrace_ns();
        advance_to(edge);
        v = status();
    }
    last_status_read_ = v;
    last_status_read_ns_ = now_ns_;
    attr_.index_phase = false;  // reading 3DAh resets the attribute flip-flop
    return v;
}

std::uint8_t Machine::port_in(std::uint16_t port) {
    switch (port) {
    case 0x60: return port60_;
    case 0x61: return port61_;
    case 0x3C1: return attr_.index == 0x10 ? static_cast<std::uint8_t>(attr_.blink_enabled ? 0x08 : 0x00)
                                           : (attr_.index < 16 ? attr_.palette[attr_.index] : 0);
    case 0x3C7: return dac_.read_phase == 0 && dac_.write_phase == 0 ? 0x00 : 0x03;
    case 0x3C8: return dac_.write_index;
    case 0x3C9: return dac_.read_data();
    case 0x3D4: return crtc_.index;
    case 0x3D5: return crtc_.read_data();
    case 0x3DA: return read_input_status();
    default: return 0xFF;
    }
}

void Machine::port_out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
    case 0x20: break;  // end of interrupt: nothing is left pending in this model
    case 0x61: port61_ = value; break;
    case 0x3C0:
        if (!attr_.index_phase) {
            attr_.index = value & 0x1F;
        } else if (attr_.index < 16) {
            attr_.palette[attr_.index] = value & 0x3F;
        } else if (attr_.index == 0x10) {
            attr_.blink_enabled = (value & 0x08) != 0;
        }
        attr_.index_phase = !attr_.index_phase;
        break;
    case 0x3C7: dac_.set_read_index(value); break;
    case 0x3C8: dac_.set_write_index(value); break;
    case 0x3C9: dac_.write_data(value); break;
    case 0x3D4: crtc_.index = value; break;
    case 0x3D5: crtc_.write_data(value); break;
    default: break;
    }
}

// --- interrupts ----------------------------------------------------------------------------

FarPtr Machine::handler_address(Handler fn) {
    if (auto it = handler_addresses_.find(fn); it != handler_addresses_.end()) return it->second;
    const FarPtr a{next_handler_offset_, 0x0800};
    next_handler_offset_ = static_cast<std::uint16_t>(next_handler_offset_ + 0x10);
    handler_addresses_[fn] = a;
    handlers_[a.linear()] = fn;
    return a;
}

void Machine::call_far(FarPtr address) {
    if (auto it = handlers_.find(address.linear()); it != handlers_.end()) it->second();
}

void Machine::set_interrupts_enabled(bool on) {
    interrupts_enabled_ = on;
    while (interrupts_enabled_ && !pending_bytes_.empty()) {
        port60_ = pending_bytes_.front();
        pending_bytes_.pop_front();
        raise_irq1();
    }
}

void Machine::interrupt(std::uint8_t n, Regs& r) {
    switch (n) {
    case 0x10: int10(r); break;
    case 0x16: int16(r); break;
    case 0x21: int21(r); break;
    default: call_far(get_vector(n)); break;
    }
}

void Machine::raise_irq1() {
    const std::uint32_t at = 9 * 4;
    call_far({static_cast<std::uint16_t>(memory_[at] | (memory_[at + 1] << 8)),
              static_cast<std::uint16_t>(memory_[at + 2] | (memory_[at + 3] << 8))});
}

void Machine::keyboard_byte(std::uint8_t scan_code) {
    if (!interrupts_enabled_) {
        pending_bytes_.push_back(scan_code);
        return;
    }
    port60_ = scan_code;
    raise_irq1();
}

bool Machine::key_in_flight() const { return buffer_gets_ < in_flight_until_; }

void Machine::deliver_queued_key() {
    if (key_queue_.empty() || !interrupts_enabled_ || key_in_flight()) return;
    KeyStroke k = std::move(key_queue_.front());
    key_queue_.pop_front();
    const std::uint64_t before = buffer_puts_;
    for (std::uint8_t b : k.bytes) keyboard_byte(b);
    if (buffer_puts_ > before) in_flight_until_ = buffer_puts_;
}

} // namespace pc
