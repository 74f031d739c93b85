#pragma once
// One PC: real-mode memory, VGA, keyboard controller, BIOS and DOS, and one clock.
// Nothing here runs on its own: time moves only at yield points, the places where a
// program on a real PC would burn time (retrace polls, keyboard polls, delay loops,
// BIOS block writes). At each one the machine asks its Host to let the time pass.
#include <climits>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "pc/pc.hpp"
#include "pc/vga.hpp"

namespace pc {

// Frame timing of the VGA in both 400-line modes: 449 lines of 31.78 us, 70.086 Hz.
inline constexpr double kFrameRateHz = 70.086;
inline constexpr std::int64_t kFramePeriodNs = 14'268'184;  // 1e9 / 70.086
inline constexpr std::int64_t kLinePeriodNs = kFramePeriodNs / 449;
inline constexpr std::int64_t kRetraceNs = 2 * kLinePeriodNs;
// Retrace k (k >= 1) begins at frame_start_ns(k) and lasts kRetraceNs.
constexpr std::int64_t frame_start_ns(std::int64_t k) {
    return static_cast<std::int64_t>(static_cast<long double>(k) * 1e9L / 70.086L);
}

// A key as the keyboard sends it: the set-1 bytes of its press and of its release.
struct KeyStroke {
    std::vector<std::uint8_t> bytes;
};

class Machine;

// What the machine needs from whoever runs it: the runner, a front end, a test.
class Host {
public:
    virtual ~Host() = default;
    // The clock is about to move from machine.now_ns() to until_ns. A real-time host
    // sleeps until then; any host may queue keys here. Throwing ends the run.
    virtual void pass_time(Machine& m, std::int64_t until_ns) = 0;
    // A vertical retrace has begun: the picture of the frame just scanned is complete.
    virtual void frame(Machine& m) = 0;
    // The next virtual time at which the host wants a yield point (a key script wait, a
    // timed dump, the end of the run). The clock stops there even if the program asked
    // for a longer wait.
    virtual std::int64_t next_deadline_ns(const Machine&) { return INT64_MAX; }
};

class Machine {
public:
    static constexpr std::size_t kMemorySize = 0x110000;  // 1 MiB + HMA

    Machine();
    // Power-on: clears memory, fills the vector table and the BIOS data area, sets mode 3.
    void reset();

    // Binds this machine to the pc:: free functions for the lifetime of the binding.
    class Binding {
    public:
        explicit Binding(Machine& m);
        ~Binding();
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;
    private:
        Machine* previous_;
    };

    void set_host(Host* host) { host_ = host; }

    // --- state, read by renderers, dumps and tests ---
    std::uint8_t* memory() { return memory_.data(); }
    const std::uint8_t* memory() const { return memory_.data(); }
    const std::uint8_t* text_memory() const { return memory_.data() + 0xB8000; }
    const std::uint8_t* graphics_memory() const { return memory_.data() + 0xA0000; }
    Dac& dac() { return dac_; }
    const Dac& dac() const { return dac_; }
    Crtc& crtc() { return crtc_; }
    const Crtc& crtc() const { return crtc_; }
    AttributeController& attribute() { return attr_; }
    const AttributeController& attribute() const { return attr_; }
    std::uint8_t video_mode() const;           // BIOS data area 0449h
    std::uint16_t bios_cursor_shape() const;   // BIOS data area 0460h
    std::uint8_t text_columns() const { return 80; }
    std::uint8_t text_rows() const { return 25; }

    // --- clock ---
    std::int64_t now_ns() const { return now_ns_; }
    std::uint64_t frames() const { return frames_; }  // retraces begun so far
    bool in_retrace() const;
    // The yield point: lets time pass up to t, presenting every retrace on the way and
    // feeding queued keys. Does nothing when t is not in the future.
    void advance_to(std::int64_t t_ns);
    // Time of the next retrace start after now.
    std::int64_t next_retrace_ns() const;

    // --- keyboard ---
    // Keys wait here and enter the keyboard (IRQ 1) one at a time: the next one goes in
    // at a yield point once the previous one has left the BIOS buffer (or never went in).
    void queue_key(KeyStroke k) { key_queue_.push_back(std::move(k)); }
    bool key_queue_empty() const { return key_queue_.empty(); }
    bool key_in_flight() const;  // a delivered key still sits in the BIOS buffer
    // Delivers one byte from the keyboard at once: latch in port 60h, raise IRQ 1.
    void keyboard_byte(std::uint8_t scan_code);
    int bios_buffer_count() const;  // words waiting in the BIOS keyboard buffer

    // --- services, reached through the pc:: free functions ---
    std::uint8_t port_in(std::uint16_t port);
    void port_out(std::uint16_t port, std::uint8_t value);
    FarPtr handler_address(Handler fn);
    void call_far(FarPtr address);
    void interrupt(std::uint8_t n, Regs& r);
    void set_interrupts_enabled(bool on);
    void burn_us(std::int64_t us) { advance_to(now_ns_ + us * 1000); }

    // BIOS internals that the services share; public for tests.
    void bios_set_mode(std::uint8_t mode);
    void bios_teletype(std::uint8_t ch);
    void bios_keyboard_irq();  // the power-on vector 9 handler
    bool bios_buffer_put(std::uint16_t word);
    std::optional<std::uint16_t> bios_buffer_get(bool remove);

private:
    void deliver_queued_key();
    void raise_irq1();
    void int10(Regs& r);
    void int16(Regs& r);
    void int21(Regs& r);
    std::uint8_t read_input_status();

    std::vector<std::uint8_t> memory_;
    Dac dac_{};
    Crtc crtc_{};
    AttributeController attr_{};
    Host* host_ = nullptr;

    std::int64_t now_ns_ = 0;
    std::uint64_t frames_ = 0;
    // A read of 3DAh that finds what the previous read found at the same instant is a
    // poll loop: the clock jumps to the next edge instead of spinning.
    int last_status_read_ = -1;
    std::int64_t last_status_read_ns_ = -1;
    // Same idea for int 16h AH=01h: a program may ask twice in a row for its own reasons,
    // but a third empty answer at one instant means it is waiting in a loop.
    std::int64_t empty_key_poll_ns_ = -1;
    int empty_key_polls_ = 0;

    // keyboard controller and PIC
    std::uint8_t port60_ = 0;
    std::uint8_t port61_ = 0;
    bool interrupts_enabled_ = true;
    bool in_irq1_ = false;
    std::deque<std::uint8_t> pending_bytes_;     // raised while interrupts were off
    std::deque<KeyStroke> key_queue_;
    std::uint64_t buffer_puts_ = 0;              // words ever put into the BIOS buffer
    std::uint64_t buffer_gets_ = 0;              // words ever taken out of it
    std::uint64_t in_flight_until_ = 0;          // the last delivered key left when gets reach this

    std::map<Handler, FarPtr> handler_addresses_;
    std::map<std::uint32_t, Handler> handlers_;  // linear address -> host function
    std::uint16_t next_handler_offset_ = 0x0100;
};

} // namespace pc
