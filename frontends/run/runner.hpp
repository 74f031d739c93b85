#pragma once
// The run: the command line shared by both programs (front end choice, key scripts, dumps),
// machine power-on, the program, its end, the dumps, the exit code.
#include "frontends/contract.hpp"

namespace frontends {

// Parses argv, runs the program, returns the process exit code.
int run(int argc, char** argv, const ProgramSpec& program);

} // namespace frontends
