#pragma once
// Program stop of the Pascal run time: Halt with an exit code, the chain of exit
// procedures (ExitProc) and the final DOS terminate.
//
// Halt unwinds the program by throwing HaltRequest; run_program catches it, calls the
// exit procedures one after the other (each may install another through ExitProc, and a
// Halt inside one just sets the exit code and lets the chain go on), then ends through
// int 21h AH=4Ch. No run-time error text is ever printed.
#include <cstdint>

namespace rtl {

using ExitProcedure = void (*)();

// The exit procedure to run next; nullptr when none is installed.
extern ExitProcedure ExitProc;
// The exit code of the stop in progress (0 while the program runs normally).
extern int ExitCode;

struct HaltRequest {
    int exit_code;
};

// Stops the program with this exit code, running the exit procedures.
[[noreturn]] void Halt(int exit_code = 0);
// A run-time error: the same stop, with the error number as exit code.
[[noreturn]] void RunError(int error_number);

// Runs a program body with fresh run-time state (ExitProc, ExitCode cleared), then the
// exit chain, then terminates through DOS. Returns only if DOS does not end the run.
void run_program(void (*body)());

} // namespace rtl
