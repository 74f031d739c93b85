#pragma once
// Main flow of the form program: start-up, logo, page loop, file phase, and the exit
// procedure that restores the screen on every stop.

namespace vokapp {

void FadeScreenIn();
void FadeScreenOut();
void MyExitProc();
// The program body, run inside the run time (console already initialised).
void ProgramMain();
// The whole DOS program: fresh variables, console start-up, body, exit chain, int 21h 4Ch.
void run_dos_program();

} // namespace vokapp
