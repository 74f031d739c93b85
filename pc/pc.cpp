/*
 * Forwards each free function a DOS program calls to the machine bound through Machine::Binding,
 * and turns segment:offset pairs into linear addresses as segment*16 + offset.
 */
#include "pc/pc.hpp"

#include <cstdio>
#include <cstdlib>

#include "pc/machine.hpp"

namespace pc {

namespace detail {
// Set and restored by Machine::Binding.
Machine* g_current = nullptr;
}

Machine& machine() {
    if (!detail::g_current) {
        std::fputs("internal error: no machine bound\n", stderr);
        std::abort();
    }
    return *detail::g_current;
}

std::uint8_t inp(std::uint16_t port) { return machine().port_in(port); }
void outp(std::uint16_t port, std::uint8_t value) { machine().port_out(port, value); }
void outpw(std::uint16_t port, std::uint16_t value) {
    machine().port_out(port, static_cast<std::uint8_t>(value));
    // Two byte writes, low byte first: 1234h writes 34h to port and 12h to port + 1.
    machine().port_out(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t* mem(std::uint16_t segment, std::uint16_t offset) {
    // Linear address is segment*16 + offset: B800:0010 is B8010h, and the highest, FFFF:FFFF, is
    // 10FFEFh, just under kMemorySize.
    return machine().memory() + (static_cast<std::uint32_t>(segment) << 4) + offset;
}
std::uint16_t peekw(std::uint16_t segment, std::uint16_t offset) {
    return machine().word((static_cast<std::uint32_t>(segment) << 4) + offset);
}
void pokew(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
    machine().set_word((static_cast<std::uint32_t>(segment) << 4) + offset, value);
}

FarPtr handler_address(Handler fn) { return machine().handler_address(fn); }
FarPtr get_vector(std::uint8_t n) {
    // Vector n sits at 0000:n*4, offset word first; n*4 is at most 1020, so it fits a 16-bit
    // offset.
    return {peekw(0, static_cast<std::uint16_t>(n * 4)), peekw(0, static_cast<std::uint16_t>(n * 4 + 2))};
}
void set_vector(std::uint8_t n, FarPtr address) {
    pokew(0, static_cast<std::uint16_t>(n * 4), address.offset);
    pokew(0, static_cast<std::uint16_t>(n * 4 + 2), address.segment);
}
void call_far(FarPtr address) { machine().call_far(address); }
void cli() { machine().set_interrupts_enabled(false); }
void sti() { machine().set_interrupts_enabled(true); }

void intr(std::uint8_t n, Regs& r) { machine().interrupt(n, r); }
void int10(Regs& r) { machine().interrupt(0x10, r); }
void int16(Regs& r) { machine().interrupt(0x16, r); }
void int21(Regs& r) { machine().interrupt(0x21, r); }

void burn_us(std::int64_t microseconds) { machine().burn_us(microseconds); }
// Nanoseconds divided by 1000, with the remainder dropped.
std::int64_t now_us() { return machine().now_ns() / 1000; }

} // namespace pc
