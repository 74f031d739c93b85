/*
 * Stops are thrown as HaltRequest and caught in run_program, which then runs the exit chain and
 * ends through the DOS terminate call; the two globals hold the chain's next procedure and the
 * code of the stop in progress.
 */
#include "rtl/system.hpp"

#include "pc/pc.hpp"
#include "rtl/textfile.hpp"

namespace rtl {

ExitProcedure ExitProc = nullptr;
int ExitCode = 0;

void Halt(int exit_code) { throw HaltRequest{exit_code}; }

void RunError(int error_number) { throw HaltRequest{error_number}; }

namespace {

void run_exit_chain() {
    while (ExitProc != nullptr) {
        // ExitProc is cleared before the call, so a procedure that installs nothing ends the loop
        // and one that sets ExitProc again keeps it going.
        ExitProcedure p = ExitProc;
        ExitProc = nullptr;
        try {
            p();
        } catch (const HaltRequest& h) {
            // A Halt inside an exit procedure ends only that procedure.
            ExitCode = h.exit_code;
        }
    }
}

} // namespace

void run_program(void (*body)()) {
    ExitProc = nullptr;
    ExitCode = 0;
    clear_file_failure();
    try {
        body();
    } catch (const HaltRequest& h) {
        ExitCode = h.exit_code;
    }
    run_exit_chain();
    pc::Regs r;
    // AH=4Ch, with the low byte of ExitCode in AL; for example, ExitCode 260 becomes AL 4.
    r.ax = static_cast<std::uint16_t>(0x4C00 | (ExitCode & 0xFF));
    pc::int21(r);
}

} // namespace rtl
