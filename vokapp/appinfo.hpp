/*
 * Holds the applicant's answers as 43 short strings of 256 bytes each, which the application file
 * writes out in its own order.
 */
#pragma once
// The applicant's answers: 43 short strings in declaration order.
#include "rtl/shortstring.hpp"

namespace vokapp {

using rtl::ShortString;

struct AppInfo {
    ShortString Handle, RealName, Address1, Address2, City, State, Zip, Age, YearsBBS;
    ShortString HomePhone, DataPhone, ModemBrSP, CompType;
    ShortString Para1, Para2, Para3, Para4, Para5, Para6;
    ShortString Board1, Board1Ph, Board2, Board2Ph, Board3, Board3Ph;
    ShortString OtherGr1, OtherGr2, OtherGr3, OtherGr4, OtherGr5, OtherGr6;
    ShortString AppProg, AppAnsi, AppDistr, AppVGA, AppMusic;
    ShortString DefOak, DefFern, DefPyX, DefWVL, DefVok, DefQT, DefLame;
};
// Holds only if the record has no padding, so the strings lie end to end.
static_assert(sizeof(AppInfo) == 43 * 256, "43 short strings of 256 bytes");

} // namespace vokapp
