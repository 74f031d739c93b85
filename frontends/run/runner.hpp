#pragma once
// The run: the command line shared by both programs (front end choice, key scripts, dumps),
// machine power-on, the program, its end, the dumps, the exit code.
#include <functional>
#include <memory>

#include "frontends/contract.hpp"
#include "frontends/frontend.hpp"
#include "frontends/run/options.hpp"

namespace frontends {

// Makes the front end that --frontend asked for (Auto included). Throws StartupError when
// it cannot start here, UsageError when none fits.
using FrontendMaker = std::function<std::unique_ptr<Frontend>(FrontendChoice, const FrontendConfig&)>;

// Parses argv, runs the program with the native front ends (window, terminal, headless),
// returns the process exit code.
int run(int argc, char** argv, const ProgramSpec& program);
// The same with the front ends that make gives.
int run_with(int argc, char** argv, const ProgramSpec& program, const FrontendMaker& make);

} // namespace frontends
