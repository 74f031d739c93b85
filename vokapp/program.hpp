#pragma once
// vokapp as a program of the emulated PC: the form, and the note for the person who ran it
// when its answers could not be saved.
#include "frontends/contract.hpp"

namespace vokapp {

frontends::ProgramSpec program();

} // namespace vokapp
