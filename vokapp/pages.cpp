/*
 * Lays out the two form pages as tables of fields and walks the user through them. edit reaches
 * the field's answer in AppInfo1 through a member pointer and hands it to the text, ZIP or
 * telephone editor, which also writes the global Next. Each page first paints every field with
 * show set, then loops with InputWhich as a 1-based table index, stepping on Next until it passes
 * the last field.
 */
#include "vokapp/pages.hpp"

#include <array>
#include <span>

#include "apputils/apputils.hpp"
#include "vokapp/editor.hpp"
#include "vokapp/globals.hpp"

namespace vokapp {

namespace {

enum class Editor { Text, Zip, Phone };

// chars and intype are read only by the Text editor; the ZIP and telephone editors fix their own
// lengths and classes, so their rows hold 0.
struct Field {
    rtl::ShortString AppInfo::*answer;
    Editor editor;
    std::uint8_t x, y, chars, intype;
};

// All fields: answer white on dark grey, filler dot (250) light grey on dark grey.
constexpr std::uint8_t kFore = 15, kBack = 8, kWrCol = 7, kWrBack = 8;
constexpr char kFiller = static_cast<char>(250);

// Table order is the order the fields are visited, forwards and backwards, whatever their places
// on the screen; x and y go to the editor as column and row.
constexpr std::array<Field, 19> kPage1{{
    {&AppInfo::Handle, Editor::Text, 16, 6, 42, kPrintable},
    {&AppInfo::RealName, Editor::Text, 16, 7, 42, kLettersDigits},
    {&AppInfo::Age, Editor::Text, 76, 6, 2, kDigits},
    {&AppInfo::YearsBBS, Editor::Text, 76, 7, 2, kDigits},
    {&AppInfo::Address1, Editor::Text, 16, 8, 42, kPrintable},
    {&AppInfo::Address2, Editor::Text, 16, 9, 42, kPrintable},
    {&AppInfo::City, Editor::Text, 16, 10, 31, kPrintable},
    {&AppInfo::State, Editor::Text, 56, 10, 2, kLetters},
    {&AppInfo::Zip, Editor::Zip, 68, 10, 0, 0},
    {&AppInfo::HomePhone, Editor::Phone, 17, 11, 0, 0},
    {&AppInfo::DataPhone, Editor::Phone, 17, 12, 0, 0},
    {&AppInfo::ModemBrSP, Editor::Text, 51, 11, 21, kPrintable},
    {&AppInfo::CompType, Editor::Text, 47, 12, 25, kPrintable},
    {&AppInfo::Para1, Editor::Text, 3, 15, 75, kPrintable},
    {&AppInfo::Para2, Editor::Text, 3, 16, 75, kPrintable},
    {&AppInfo::Para3, Editor::Text, 3, 17, 75, kPrintable},
    {&AppInfo::Para4, Editor::Text, 3, 18, 75, kPrintable},
    {&AppInfo::Para5, Editor::Text, 3, 19, 75, kPrintable},
    {&AppInfo::Para6, Editor::Text, 3, 20, 75, kPrintable},
}};

constexpr std::array<Field, 24> kPage2{{
    {&AppInfo::Board1, Editor::Text, 6, 7, 40, kPrintable},
    {&AppInfo::Board1Ph, Editor::Phone, 7, 8, 0, 0},
    {&AppInfo::Board2, Editor::Text, 6, 9, 40, kPrintable},
    {&AppInfo::Board2Ph, Editor::Phone, 7, 10, 0, 0},
    {&AppInfo::Board3, Editor::Text, 6, 11, 40, kPrintable},
    {&AppInfo::Board3Ph, Editor::Phone, 7, 12, 0, 0},
    {&AppInfo::OtherGr1, Editor::Text, 3, 15, 28, kPrintable},
    {&AppInfo::OtherGr2, Editor::Text, 3, 16, 28, kPrintable},
    {&AppInfo::OtherGr3, Editor::Text, 3, 17, 28, kPrintable},
    {&AppInfo::OtherGr4, Editor::Text, 3, 18, 28, kPrintable},
    {&AppInfo::OtherGr5, Editor::Text, 3, 19, 28, kPrintable},
    {&AppInfo::OtherGr6, Editor::Text, 3, 20, 28, kPrintable},
    {&AppInfo::AppProg, Editor::Text, 48, 7, 1, kCheckMark},
    {&AppInfo::AppAnsi, Editor::Text, 48, 8, 1, kCheckMark},
    {&AppInfo::AppDistr, Editor::Text, 48, 9, 1, kCheckMark},
    {&AppInfo::AppVGA, Editor::Text, 48, 10, 1, kCheckMark},
    {&AppInfo::AppMusic, Editor::Text, 48, 11, 1, kCheckMark},
    {&AppInfo::DefOak, Editor::Text, 44, 14, 34, kPrintable},
    {&AppInfo::DefFern, Editor::Text, 44, 15, 34, kPrintable},
    {&AppInfo::DefPyX, Editor::Text, 44, 16, 34, kPrintable},
    {&AppInfo::DefWVL, Editor::Text, 44, 17, 34, kPrintable},
    {&AppInfo::DefVok, Editor::Text, 44, 18, 34, kPrintable},
    {&AppInfo::DefQT, Editor::Text, 44, 19, 34, kPrintable},
    {&AppInfo::DefLame, Editor::Text, 44, 20, 34, kPrintable},
}};

void edit(const Field& f, bool show) {
    // A reference into AppInfo1, so whatever the editor leaves in it is kept and shown again on
    // later visits to the page.
    rtl::ShortString& answer = AppInfo1.*f.answer;
    switch (f.editor) {
    case Editor::Text:
        Input(f.x, f.y, kFore, kBack, f.chars, f.intype, answer, Next, kFiller, kWrCol, kWrBack, show);
        break;
    case Editor::Zip: Inputzip(f.x, f.y, kFore, kBack, answer, Next, kFiller, kWrCol, kWrBack, show); break;
    case Editor::Phone: InputPhone(f.x, f.y, kFore, kBack, answer, Next, kFiller, kWrCol, kWrBack, show); break;
    }
}

// Paints every field with its stored answer, so answers persist visibly across pages.
void show_pass(std::span<const Field> fields) {
    for (const Field& f : fields) edit(f, true);
}

} // namespace

void Page1() {
    InputWhich = 1;
    apputils::cursoff();
    show_pass(kPage1);
    apputils::curson(Curs);
    // With 19 fields the loop ends at InputWhich 20, reached only by leaving field 19 forwards;
    // leaving field 1 backwards keeps it at 1.
    while (InputWhich != kPage1.size() + 1) {
        edit(kPage1[InputWhich - 1], false);
        // Any Next other than 1 counts as backwards.
        if (Next == 1) ++InputWhich;
        else if (InputWhich > 1) --InputWhich;
    }
}

bool Page2() {
    bool result = true;
    InputWhich = 1;
    apputils::cursoff();
    show_pass(kPage2);
    apputils::curson(Curs);
    while (InputWhich != kPage2.size() + 1) {
        edit(kPage2[InputWhich - 1], false);
        if (Next == 1) {
            ++InputWhich;
        } else if (InputWhich >= 1) {
            --InputWhich;
        }
        // 0 means the page was left backwards: the result becomes false and InputWhich is set to
        // 25 so the loop ends at once.
        if (InputWhich == 0) {
            result = false;
            InputWhich = kPage2.size() + 1;
        }
    }
    return result;
}

} // namespace vokapp
