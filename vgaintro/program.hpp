#pragma once
// vgaintro as a program of the emulated PC: its options (--image=DIR), the check of its data
// image before the run, the intro itself.
#include "frontends/contract.hpp"

namespace vgaintro {

frontends::ProgramSpec program();

} // namespace vgaintro
