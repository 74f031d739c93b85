/*
 * Builds the application file's name from the handle and age, writes every answer to it with ANSI
 * colour sequences, then shows the end screen with that name. BuildFileName fills the global
 * FileName, which WriteApplicationFile opens through SaveFile and ShowEndScreen draws, so
 * WriteApplication calls them in that order. The small writers in the anonymous namespace each
 * turn one answer into one line of the file.
 */
#include "vokapp/appfile.hpp"

#include <string_view>

#include "apputils/apputils.hpp"
#include "console/crt.hpp"
#include "vokapp/flow.hpp"
#include "vokapp/globals.hpp"
#include "vokapp/screens/loadansi.hpp"

namespace vokapp {

using namespace std::string_view_literals;

// Example: handle "Dark-Angel 2" with age "17" keeps the letters DARKANGEL, cuts them to DARKANGE
// and gives "DARKANGE.17". The globals I, Str and Second serve as scratch.
void BuildFileName() {
    FileName.clear();
    const ShortString& handle = AppInfo1.Handle;
    for (std::size_t k = 1; k <= handle.length(); ++k) {
        I = static_cast<std::uint8_t>(k);
        const char c = rtl::UpCase(static_cast<char>(handle.at1(k)));
        if (c >= 'A' && c <= 'Z') FileName.push_back(c);
    }
    if (!FileName.empty()) {
        Str.clear();
        I = 0;
        Second = false;
        // Copies letters until the eighth or the last one, whichever comes first.
        while (!Second) {
            ++I;
            Str.push_back(static_cast<char>(FileName.at1(I)));
            if (I == FileName.length() || I == 8) Second = true;
        }
        FileName = Str;
        FileName.push_back('.');
        FileName.append(AppInfo1.Age.view());
    }
    if (FileName.empty()) FileName = "Applicat.ion";
}

namespace {

void line(std::string_view text) { SaveFile.Writeln(text); }

void labelled(std::string_view label, const ShortString& answer) {
    SaveFile.Write(label);
    SaveFile.Write(answer);
    SaveFile.Writeln();
}

// Writes the characters one at a time, with a dash right after each of the given counts.
void punctuated(std::string_view label, const ShortString& answer, std::size_t dash1, std::size_t dash2) {
    SaveFile.Write(label);
    for (std::size_t k = 1; k <= answer.length(); ++k) {
        SaveFile.Write(static_cast<char>(answer.at1(k)));
        if (k == dash1 || k == dash2) SaveFile.Write('-');
    }
    SaveFile.Writeln();
}
// Example: a zip of 123456789 is written 12345-6789; a second count of 0 never matches, because k
// starts at 1.
void zip(std::string_view label, const ShortString& answer) { punctuated(label, answer, 5, 0); }
// Example: a phone answer of 1234567890 is written 123-456-7890.
void phone(std::string_view label, const ShortString& answer) { punctuated(label, answer, 3, 6); }

// Each of these answers goes on its own line, indented two cells, in bright red.
void indented(const ShortString& answer) { labelled("\x1b[1;31m  "sv, answer); }

void check_mark(const ShortString& mark, std::string_view role) {
    // Only an exact upper-case X prints the role; the editor stores check marks as X whichever
    // case was typed.
    if (mark == "X"sv) line(role);
}

} // namespace

// Rewrite creates or empties FileName before anything is written. The answers follow in the form's
// fixed order, each label in white and each answer in red, and the last line resets the colours.
void WriteApplicationFile() {
    const AppInfo& a = AppInfo1;
    SaveFile.Assign(FileName.view());
    SaveFile.Rewrite();
    line("\x1b[0;37m-- Send this to Grey Heron, of Copper Harbour BBS  (555) 010-7788 along");
    line("\x1b[0;37m-- with a Sample of your greatest work (Program/Ansi/Mod)");
    line("\x1b[0;37m-- (Zip it up!!)..");
    line(" ");
    labelled("\x1b[1;37mHandle    : \x1b[1;31m", a.Handle);
    labelled("\x1b[37mReal Name : \x1b[1;31m", a.RealName);
    labelled("\x1b[37mAddress 1 : \x1b[1;31m", a.Address1);
    labelled("\x1b[37mAddress 2 : \x1b[1;31m", a.Address2);
    labelled("\x1b[37mCity      : \x1b[1;31m", a.City);
    labelled("\x1b[37mState     : \x1b[1;31m", a.State);
    zip("\x1b[37mZip       : \x1b[1;31m", a.Zip);
    labelled("\x1b[37mAge       : \x1b[1;31m", a.Age);
    labelled("\x1b[37mYrs BBSn' : \x1b[1;31m", a.YearsBBS);
    phone("\x1b[37mHome #    : \x1b[1;31m", a.HomePhone);
    phone("\x1b[37mData #    : \x1b[1;31m", a.DataPhone);
    labelled("\x1b[37mModem     : \x1b[1;31m", a.ModemBrSP);
    labelled("\x1b[37mComputer  : \x1b[1;31m", a.CompType);
    line("");
    line("\x1b[37mWhy does he want to join Vok");
    for (const ShortString* p : {&a.Para1, &a.Para2, &a.Para3, &a.Para4, &a.Para5, &a.Para6}) indented(*p);
    line("");
    labelled("\x1b[37mOther BBS 1 : \x1b[1;31m", a.Board1);
    phone("\x1b[37mOther BBS 1 phone : \x1b[1;31m", a.Board1Ph);
    labelled("\x1b[37mOther BBS 2 : \x1b[1;31m", a.Board2);
    phone("\x1b[37mOther BBS 2 phone : \x1b[1;31m", a.Board2Ph);
    labelled("\x1b[37mOther BBS 3 : \x1b[1;31m", a.Board3);
    phone("\x1b[37mOther BBS 3 phone : \x1b[1;31m", a.Board3Ph);
    line("");
    line("\x1b[37mOther Groups : \x1b[1;31m");
    for (const ShortString* g : {&a.OtherGr1, &a.OtherGr2, &a.OtherGr3, &a.OtherGr4, &a.OtherGr5, &a.OtherGr6})
        indented(*g);
    line("");
    line("\x1b[37mApplying for :");
    check_mark(a.AppProg, "\x1b[1;31m  Programming");
    check_mark(a.AppAnsi, "\x1b[1;31m  Ansi Artist");
    check_mark(a.AppDistr, "\x1b[1;31m  Distribution");
    check_mark(a.AppVGA, "\x1b[1;31m  VGA Artist");
    check_mark(a.AppMusic, "\x1b[1;31m  Music Man!");
    line("");
    labelled("\x1b[37mOAK  : \x1b[1;31m", a.DefOak);
    labelled("\x1b[37mFern : \x1b[1;31m", a.DefFern);
    labelled("\x1b[37mPyX  : \x1b[1;31m", a.DefPyX);
    labelled("\x1b[37mWVL  : \x1b[1;31m", a.DefWVL);
    labelled("\x1b[37mVok  : \x1b[1;31m", a.DefVok);
    labelled("\x1b[37mQT   : \x1b[1;31m", a.DefQT);
    labelled("\x1b[37mLame : \x1b[1;31m", a.DefLame);
    line("\x1b[0m");
    SaveFile.Close();
}

// Column 24 of row 6 gets the first character, the next cell the second, and ten more follow, so a
// shorter name is padded with blanks over the slot. The colours are reset afterwards for whatever
// prints next.
void ShowEndScreen() {
    using namespace console;
    // The name slot on row 6 is twelve cells; every cell is written, blanks past the name.
    auto name_char = [](std::size_t k) { return k <= FileName.length() ? static_cast<char>(FileName.at1(k)) : ' '; };
    LoadAnsi(4);
    GotoXY(24, 6);
    TextBackground(7);
    TextColor(11);
    Write(name_char(1));
    TextColor(3);
    Write(name_char(2));
    TextColor(8);
    char rest[10];
    for (std::size_t k = 0; k < sizeof rest; ++k) rest[k] = name_char(k + 3);
    Write(std::string_view(rest, sizeof rest));
    FadeScreenIn();
    GotoXY(1, 16);
    apputils::curson(Curs);
    TextColor(7);
    TextBackground(0);
}

// The name must exist before the file is written and before the end screen shows it.
void WriteApplication() {
    BuildFileName();
    WriteApplicationFile();
    ShowEndScreen();
}

} // namespace vokapp
