/*
 * Defines the program-wide variables with their start values; reset_globals puts the same values
 * back for a fresh run but leaves SaveFile alone.
 */
#include "vokapp/globals.hpp"

namespace vokapp {

AppInfo AppInfo1{};
std::uint16_t Curs = 0;
std::uint8_t InputWhich = 0;
std::uint8_t Next = 0;
std::uint8_t I = 0;
bool Second = false;
ShortString FileName{};
ShortString Str{};
rtl::ExitProcedure ExitSave = nullptr;
rtl::TextFile SaveFile;

void reset_globals() {
    AppInfo1 = {};
    Curs = 0;
    InputWhich = 0;
    Next = 0;
    I = 0;
    Second = false;
    FileName.clear();
    Str.clear();
    ExitSave = nullptr;
}

} // namespace vokapp
