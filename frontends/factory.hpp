#pragma once
// Constructors of the front ends: the window (library frontend_sdl), the terminal
// (frontend_terminal), the BBS door (frontend_door) and headless (frontends).
#include <memory>

#include "frontends/frontend.hpp"

namespace frontends {

std::unique_ptr<Frontend> make_headless(const FrontendConfig& config);
// Throw StartupError when the front end cannot start here (no display, not a terminal,
// terminal too small).
std::unique_ptr<Frontend> make_sdl(const FrontendConfig& config);
std::unique_ptr<Frontend> make_terminal(const FrontendConfig& config);
// The caller of a BBS on standard I/O, or on the socket that config.dropfile names; throws
// StartupError for a drop file that is missing, malformed or names what it cannot serve.
std::unique_ptr<Frontend> make_door(const FrontendConfig& config);
// True when an SDL window could be opened (a display is reachable).
bool sdl_display_available();

} // namespace frontends
