#pragma once
// One PC: real-mode memory, VGA, keyboard controller, BIOS and DOS, and one clock.
// Nothing here runs on its own: time moves only at yield points, the places where a
// program on a real PC would burn time (retrace polls, keyboard polls, delay loops,
// BIOS block writes). At each one the machine asks its Host to let the time pass.
#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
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
    // Ctrl-Alt-Del: as power-on, but the clock goes on from where it stands (the host's
    // deadlines and the front end's pacing stay where they are); waiting keys are dropped.
    void reboot();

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
    Dac& dac() { return vga_.dac; }
    const Dac& dac() const { return vga_.dac; }
    Crtc& crtc() { return vga_.crtc; }
    const Crtc& crtc() const { return vga_.crtc; }
    AttributeController& attribute() { return vga_.attribute; }
    const AttributeController& attribute() const { return vga_.attribute; }
    std::uint8_t video_mode() const;           // BIOS data area 0449h
    std::uint16_t bios_cursor_shape() const;   // BIOS data area 0460h

    // Little-endian words of memory, by linear address, and the BIOS data area (0040h).
    std::uint16_t word(std::uint32_t linear) const {
        return static_cast<std::uint16_t>(memory_[linear] | memory_[linear + 1] << 8);
    }
    void set_word(std::uint32_t linear, std::uint16_t v) {
        memory_[linear] = static_cast<std::uint8_t>(v);
        memory_[linear + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    static constexpr std::uint32_t kBdaBase = 0x400;
    std::uint8_t& bda_byte(std::uint16_t offset) { return memory_[kBdaBase + offset]; }
    std::uint8_t bda_byte(std::uint16_t offset) const { return memory_[kBdaBase + offset]; }
    std::uint16_t bda_word(std::uint16_t offset) const { return word(kBdaBase + offset); }
    void set_bda_word(std::uint16_t offset, std::uint16_t v) { set_word(kBdaBase + offset, v); }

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
    // A key that the tap takes (see set_key_tap) never reaches the keyboard.
    void queue_key(KeyStroke k) {
        if (key_tap_ && key_tap_(k)) return;
        keyboard_.queue.push_back(std::move(k));
    }
    // Someone beside the program (the intro's watch mode) looks at every key first and takes
    // the ones meant for it. Empty: every key goes to the keyboard.
    void set_key_tap(std::function<bool(const KeyStroke&)> tap) { key_tap_ = std::move(tap); }
    bool key_queue_empty() const { return keyboard_.queue.empty(); }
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

    // Keyboard controller (ports 60h, 61h), the bytes it could not yet raise, the keys
    // waiting to be typed, and the count of words through the BIOS buffer that tells when
    // a typed key has been read.
    struct KeyboardController {
        std::uint8_t port60 = 0;
        std::uint8_t port61 = 0;
        std::deque<std::uint8_t> pending_bytes;  // raised while interrupts were off
        std::deque<KeyStroke> queue;
        std::uint64_t buffer_puts = 0;      // words ever put into the BIOS buffer
        std::uint64_t buffer_gets = 0;      // words ever taken out of it
        std::uint64_t in_flight_until = 0;  // the last delivered key left when gets reach this
    };
    // A read of 3DAh that finds what the previous read found at the same instant is a poll
    // loop: the clock jumps to the next edge instead of spinning. Same idea for int 16h
    // AH=01h: a program may ask twice in a row for its own reasons, but a third empty
    // answer at one instant means it is waiting in a loop.
    struct PollDetector {
        int last_status_read = -1;
        std::int64_t last_status_read_ns = -1;
        std::int64_t empty_key_poll_ns = -1;
        int empty_key_polls = 0;
    };
    // Host functions standing at real-mode addresses: BIOS handlers and program hooks.
    struct HandlerTable {
        std::map<Handler, FarPtr> addresses;
        std::map<std::uint32_t, Handler> handlers;  // linear address -> host function
        std::uint16_t next_offset = 0x0100;
    };

    std::vector<std::uint8_t> memory_;
    Vga vga_{};
    Host* host_ = nullptr;
    std::function<bool(const KeyStroke&)> key_tap_;
    std::int64_t now_ns_ = 0;
    std::uint64_t frames_ = 0;
    bool interrupts_enabled_ = true;
    KeyboardController keyboard_{};
    PollDetector polls_{};
    HandlerTable handlers_{};
};

} // namespace pc
