#pragma once
// Program-wide variables of the form program. They live for the whole run and start
// zero, empty or False (reset_globals does what the run time's start-up does).
#include <cstdint>

#include "rtl/system.hpp"
#include "rtl/textfile.hpp"
#include "vokapp/appinfo.hpp"

namespace vokapp {

extern AppInfo AppInfo1;
extern std::uint16_t Curs;        // cursor shape found after the mode set
extern std::uint8_t InputWhich;   // field being edited on the current page
extern std::uint8_t Next;         // how the last field was left: 1 forwards, 2 backwards
extern std::uint8_t I;            // loop counter of the main program
extern bool Second;               // end flag of the file-name truncation
extern ShortString FileName;
extern ShortString Str;
extern rtl::ExitProcedure ExitSave;
extern rtl::TextFile SaveFile;

// Per-step delay of both fades, in milliseconds.
inline constexpr std::int32_t x = 10;

void reset_globals();

} // namespace vokapp
