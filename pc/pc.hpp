#pragma once
// What a DOS program sees of the PC: ports, real-mode memory, interrupt vectors and the
// BIOS and DOS services. Every call goes to the machine bound to the current run
// (see Machine::Binding), so program code reads like the hardware it drives.
#include <cstdint>

#include "pc/regs.hpp"

namespace pc {

class Machine;

// The machine that the free functions below act on; aborts when none is bound.
Machine& machine();

// --- I/O ports -------------------------------------------------------------------------
std::uint8_t inp(std::uint16_t port);
void outp(std::uint16_t port, std::uint8_t value);
// A 16-bit OUT: low byte to port, high byte to port + 1 (as OUT DX, AX does).
void outpw(std::uint16_t port, std::uint16_t value);

// --- Real-mode memory (1 MiB plus the high memory area) --------------------------------
// Pointer to segment:offset. The memory is contiguous, so a pointer may run across
// segment boundaries up to the top of the address space.
std::uint8_t* mem(std::uint16_t segment, std::uint16_t offset);
std::uint16_t peekw(std::uint16_t segment, std::uint16_t offset);
void pokew(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);

inline constexpr std::uint16_t kGraphicsSegment = 0xA000;  // mode 13h frame buffer
inline constexpr std::uint16_t kTextSegment = 0xB800;      // colour text memory

// --- Interrupts --------------------------------------------------------------------------
// Interrupt handlers are host functions with a far address of their own. The vector
// table at 0000:0000 holds far addresses, exactly as on a PC.
using Handler = void (*)();

// Gives fn a far address (a fresh one per function, the same one on a second call).
FarPtr handler_address(Handler fn);
FarPtr get_vector(std::uint8_t n);             // reads 0000:(n*4)
void set_vector(std::uint8_t n, FarPtr address);  // writes 0000:(n*4)
// Runs the handler at a far address (a far JMP/CALL into an interrupt handler).
// An address without a handler behaves as a bare IRET.
void call_far(FarPtr address);

void cli();  // maskable interrupts off: IRQs wait until sti()
void sti();

// Software interrupts. int10/int16/int21 go straight to the BIOS/DOS services.
void intr(std::uint8_t n, Regs& r);
void int10(Regs& r);
void int16(Regs& r);
void int21(Regs& r);

// --- Time --------------------------------------------------------------------------------
// Burns time as a busy loop would: the machine clock moves on, the front end presents
// frames and collects keys meanwhile. Used for calibrated delay loops.
void burn_us(std::int64_t microseconds);
// Virtual time since power-on.
std::int64_t now_us();

// Thrown by int 21h AH=4Ch: the program has ended with this exit code.
struct Terminated {
    int exit_code;
};

} // namespace pc
