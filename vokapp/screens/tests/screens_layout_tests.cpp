// The form pages and the end screen: every label, slot, marker and mask at its row and
// column in its colours, the panels and their edges, and the blank areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vokapp/screens/tests/screen_view.hpp"

namespace {

using namespace screens_test;

// kFiller is the byte every empty answer cell holds and kMarker the byte that sits a column or two
// left of a slot; both are compared as raw bytes against View cells.
constexpr std::uint8_t kFiller = 250;
constexpr std::uint8_t kMarker = 254;
constexpr std::uint8_t kSlot = 0x87;  // light grey on dark grey, bright background

// One expected text run: its view, the 1-based row and column of its first character, the exact
// text, and the colour fade check_fade must find over it.
struct Label {
    View view;
    int row, col;
    const char* text;
    Fade fade;
};

TEST(ScreensLayout, LabelsStandAtTheirPlacesAsWordFades)
{
    // Both form pages carry the same red title at row 2, column 3, and several rows hold two
    // labels, such as Handle at column 3 and Age at column 70 of row 6.
    const std::vector<Label> form = {
        {screen1(), 2, 3, "Vok Membership Application", kRed},
        {screen1(), 6, 3, "Handle", kBlue},
        {screen1(), 6, 70, "Age", kBlue},
        {screen1(), 7, 3, "Real Name", kBlue},
        {screen1(), 7, 61, "Years BBSing", kBlue},
        {screen1(), 8, 3, "Address 1", kBlue},
        {screen1(), 9, 3, "Address 2", kBlue},
        {screen1(), 10, 3, "City", kBlue},
        {screen1(), 10, 48, "State", kBlue},
        {screen1(), 10, 62, "Zip", kBlue},
        {screen1(), 11, 3, "Home Phone", kBlue},
        {screen1(), 11, 31, "Modem Brand/Speed", kBlue},
        {screen1(), 12, 3, "Data Phone", kBlue},
        {screen1(), 12, 31, "Computer Type", kBlue},
        {screen1(), 14, 3, "Please enter a short paragraph explaing why you want into Vok :", kGreen},
        {screen2(), 2, 3, "Vok Membership Application", kRed},
        {screen2(), 6, 3, "Name 3 Boards you are an Active Member Of :", kBlue},
        {screen2(), 6, 48, "I am applying for : (", kGreen},
        {screen2(), 7, 3, "1>", kBlue},
        {screen2(), 8, 4, ">", kBlue},
        {screen2(), 9, 3, "2>", kBlue},
        {screen2(), 10, 4, ">", kBlue},
        {screen2(), 11, 3, "3>", kBlue},
        {screen2(), 12, 4, ">", kBlue},
        {screen2(), 8, 52, "Ansi Artist", kGreen},
        {screen2(), 9, 52, "Distro Site", kGreen},
        {screen2(), 10, 52, "VGA Artist", kGreen},
        {screen2(), 11, 52, "Musician(MOD/669/STM/etc)", kGreen},
        {screen2(), 13, 3, "Please list any other", kRed},
        {screen2(), 14, 3, "groups you are a member of :", kRed},
        {screen2(), 13, 37, "Define the Following :", kBlue},
        {screen2(), 14, 37, "Oak", kBlue},
        {screen2(), 15, 37, "Fern", kBlue},
        {screen2(), 16, 37, "PyX", kBlue},
        {screen2(), 17, 37, "WVL", kBlue},
        {screen2(), 18, 37, "Vok", kBlue},
        {screen2(), 19, 37, "QT", kBlue},
        {screen2(), 20, 37, "Lame", kBlue},
    };
    // check_fade must return an empty string; anything else fails, and the label text is added to
    // the message. The form pages pass 2 as the last argument and the end screen passes 1.
    for (const Label& l : form)
        EXPECT_EQ(check_fade(l.view, l.row, l.col, l.text, l.fade, 2), "") << l.text;

    // On row 6, "Please send the file" runs from column 3 to 22 and the next label starts at
    // column 37, which leaves columns 23 to 36 for the file name (see BlankAreas).
    const std::vector<Label> end = {
        {endscrn(), 2, 53, "Opening Ansi - ", kRed},
        {endscrn(), 6, 3, "Please send the file", kBlue},
        {endscrn(), 6, 37, "to Copper Harbour BBS (555) 010-7788,", kBlue},
        {endscrn(), 7, 3, "archived with one of your best works, whether it be MOD/Ansi/Sample", kBlue},
        {endscrn(), 8, 3, "Program/or VGA\xff" "Artwork).", kBlue},
        {endscrn(), 10, 3, "Vok will look over your Application and return you with a yes/no decision", kBlue},
        {endscrn(), 11, 3, "within ONE week of receiving the Application, if you do not hear from us", kBlue},
        {endscrn(), 12, 3, "in that one week, chances are you aren't in Vok..", kBlue},
    };
    for (const Label& l : end)
        EXPECT_EQ(check_fade(l.view, l.row, l.col, l.text, l.fade, 1), "") << l.text;
}

TEST(ScreensLayout, ApplyingHeadingShowsAFilledCheckSlot)
{
    const View s2 = screen2();
    EXPECT_EQ(s2.at(6, 69).ch, 'X');
    // 0x8F is bright white on the dark-grey slot background, which sets the preset X apart from
    // the light-grey kSlot fillers.
    EXPECT_EQ(s2.at(6, 69).attr, 0x8F);
    // "(X)-Marker" is one word: "(" light green, "X" and ")" its dark letters, the rest
    // dark grey.
    EXPECT_EQ(s2.at(6, 68).attr, 0x7A);
    // 0x7A is light green, 0x72 green and 0x78 dark grey, all on a light-grey background.
    EXPECT_EQ(s2.at(6, 70).attr, 0x72);
    for (int col = 71; col <= 77; ++col)
        EXPECT_EQ(s2.at(6, col).attr, 0x78) << col;
    EXPECT_EQ(s2.at(6, 71).ch, '-');
}

// The exact list between the parentheses is left open. The test only requires the "Programmer("
// prefix, a ")" in column 77, exactly two slashes, the green fade, and a light-grey blank in
// column 78.
TEST(ScreensLayout, ProgrammerLabelFillsItsRowToColumn77)
{
    const View s2 = screen2();
    std::string label;
    // Columns 52 to 77 make 26 characters.
    for (int col = 52; col <= 77; ++col)
        label += static_cast<char>(s2.at(7, col).ch);
    // ASSERT stops here so check_fade is not run on a row that does not hold the label.
    ASSERT_EQ(label.substr(0, 11), "Programmer(");
    EXPECT_EQ(label.back(), ')');
    EXPECT_EQ(std::count(label.begin(), label.end(), '/'), 2) << label;
    EXPECT_EQ(check_fade(s2, 7, 52, label, kGreen, 2), "");
    // attr >> 4 is the background nibble; 7 is the light-grey panel.
    EXPECT_EQ(s2.at(7, 78).attr >> 4, 7);
    EXPECT_EQ(s2.at(7, 78).ch, ' ');
}

// A run of width answer cells from col on row. For example, the handle slot {6, 16, 42, 14} covers
// columns 16 to 57 and has its marker at 14.
struct Slot {
    View view;
    int row, col, width;
    int marker_col;  // 0: none
};

TEST(ScreensLayout, SlotsAreFillerRunsWithTheirMarkers)
{
    // Age and Years BBSing are two-cell slots at columns 76 and 77 with markers at 74. State is
    // two cells at 56 and 57 with its marker at 54. The three board names on page two have no
    // marker.
    std::vector<Slot> slots = {
        {screen1(), 6, 16, 42, 14}, {screen1(), 6, 76, 2, 74},  {screen1(), 7, 16, 42, 14},
        {screen1(), 7, 76, 2, 74},  {screen1(), 8, 16, 42, 14}, {screen1(), 9, 16, 42, 14},
        {screen1(), 10, 16, 31, 14}, {screen1(), 10, 56, 2, 54}, {screen1(), 11, 51, 21, 49},
        {screen1(), 12, 47, 25, 45},
        {screen2(), 7, 6, 40, 0}, {screen2(), 9, 6, 40, 0}, {screen2(), 11, 6, 40, 0},
    };
    // For each of rows 15 to 20, the page-one paragraph covers columns 3 to 77, and the page-two
    // group list covers columns 3 to 30.
    for (int row = 15; row <= 20; ++row) {
        slots.push_back({screen1(), row, 3, 75, 0});
        slots.push_back({screen2(), row, 3, 28, 0});
    }
    // The definition answers cover columns 44 to 77 on rows 14 to 20, one row per term listed at
    // column 37, with markers at 42.
    for (int row = 14; row <= 20; ++row)
        slots.push_back({screen2(), row, 44, 34, 42});
    // The check slots are single cells in column 48 on rows 7 to 11, with markers at 50 and the
    // role labels from 52.
    for (int row = 7; row <= 11; ++row)
        slots.push_back({screen2(), row, 48, 1, 50});

    for (const Slot& s : slots) {
        // The trace names the view and the slot start, so a failure inside the column loop shows
        // which slot it came from.
        SCOPED_TRACE(std::string(s.view.name) + " row " + std::to_string(s.row) + " col " +
                     std::to_string(s.col));
        for (int col = s.col; col < s.col + s.width; ++col) {
            EXPECT_EQ(s.view.at(s.row, col).ch, kFiller) << col;
            EXPECT_EQ(s.view.at(s.row, col).attr, kSlot) << col;
        }
        // The cells just outside the slot are not part of it.
        EXPECT_NE(s.view.at(s.row, s.col - 1).attr, kSlot);
        EXPECT_NE(s.view.at(s.row, s.col + s.width).attr, kSlot);
        if (s.marker_col != 0) {
            EXPECT_EQ(s.view.at(s.row, s.marker_col).ch, kMarker);
            // 0x78 (dark grey on light grey) puts each marker on the panel, not on the slot
            // background.
            EXPECT_EQ(s.view.at(s.row, s.marker_col).attr, 0x78);
        }
    }
    // Markers of the ZIP and telephone fields.
    for (auto [row, col] : {std::pair{10, 66}, {11, 14}, {12, 14}}) {
        EXPECT_EQ(screen1().at(row, col).ch, kMarker);
        EXPECT_EQ(screen1().at(row, col).attr, 0x78);
    }
}

// A mask written as a string: '.' a filler, '#' the separator cell, other characters
// themselves; all but the separator in the slot colours.
void expect_mask(const View& v, int row, int col, const char* mask, Cell separator)
{
    SCOPED_TRACE(std::string(v.name) + " mask at row " + std::to_string(row));
    // The mask's length sets how many cells are checked. For example, "(...)#...-...." at column
    // 16 puts "(" on 16, fillers on 17 to 19, ")" on 20, the separator on 21, fillers on 22 to 24,
    // "-" on 25 and fillers on 26 to 29.
    for (int i = 0; mask[i] != 0; ++i) {
        const Cell got = v.at(row, col + i);
        if (mask[i] == '#') {
            EXPECT_EQ(got.ch, separator.ch) << col + i;
            EXPECT_EQ(got.attr, separator.attr) << col + i;
            continue;
        }
        // Literal characters such as "(" and "-" are compared by byte value and, like fillers,
        // must carry kSlot.
        EXPECT_EQ(got.ch, mask[i] == '.' ? kFiller : static_cast<std::uint8_t>(mask[i])) << col + i;
        EXPECT_EQ(got.attr, kSlot) << col + i;
    }
    // Only the cell before the mask is checked against kSlot here.
    EXPECT_NE(v.at(row, col - 1).attr, kSlot);
}

TEST(ScreensLayout, ZipAndTelephoneMasks)
{
    // The ZIP mask has no '#', so the default separator plays no part. The mask covers columns 68
    // to 77, with its dash at 73.
    expect_mask(screen1(), 10, 68, ".....-....", {});
    // 0x07 puts the block on a black background. The panel test below accepts this exact cell
    // inside a panel.
    const Cell block{219, 0x07};  // light grey full block: looks like the panel
    expect_mask(screen1(), 11, 16, "(...)#...-....", block);
    expect_mask(screen1(), 12, 16, "(...)#...-....", block);
    // The board phones on page two use a blank in the panel colour as their separator. Rows 8, 10
    // and 12 lie under the board name rows 7, 9 and 11.
    const Cell blank{' ', 0x78};
    for (int row : {8, 10, 12})
        expect_mask(screen2(), row, 6, "(...)#...-....", blank);
}

// Corners are given as column then row for each corner, unlike Blank, which lists rows first.
struct Box {
    View view;
    int col1, row1, col2, row2;
};

TEST(ScreensLayout, PanelsAreLightGreyWithLitAndShadedEdges)
{
    const std::vector<Box> boxes = {
        {screen1(), 1, 1, 30, 3},  {screen1(), 1, 5, 79, 21}, {screen2(), 1, 1, 30, 3},
        {screen2(), 1, 5, 79, 21}, {endscrn(), 1, 1, 33, 3},  {endscrn(), 51, 1, 79, 3},
        {endscrn(), 1, 5, 79, 15},
    };
    auto expect = [](const View& v, int row, int col, std::uint8_t ch, std::uint8_t attr) {
        EXPECT_EQ(v.at(row, col).ch, ch) << v.name << " row " << row << " col " << col;
        EXPECT_EQ(v.at(row, col).attr, attr) << v.name << " row " << row << " col " << col;
    };
    for (const Box& b : boxes) {
        const View& v = b.view;
        // The top and left edges are lit (0x7F, white on light grey) and the bottom and right
        // edges are shaded (0x78). So the top-left corner and bottom-left corner are lit, and the
        // top-right corner and bottom-right corner are shaded.
        expect(v, b.row1, b.col1, 218, 0x7F);
        expect(v, b.row1, b.col2, 191, 0x78);
        expect(v, b.row2, b.col1, 192, 0x7F);
        expect(v, b.row2, b.col2, 217, 0x78);
        for (int col = b.col1 + 1; col < b.col2; ++col) {
            expect(v, b.row1, col, 196, 0x7F);
            expect(v, b.row2, col, 196, 0x78);
        }
        for (int row = b.row1 + 1; row < b.row2; ++row) {
            // Page one is recognised by comparing cells with a fresh screen1(). Its row 13 is the
            // divider, whose ends are T pieces checked after the loop.
            if (v.cells == screen1().cells && row == 13)
                continue;  // the dividing line
            expect(v, row, b.col1, 179, 0x7F);
            expect(v, row, b.col2, 179, 0x78);
            for (int col = b.col1 + 1; col < b.col2; ++col) {
                const Cell c = v.at(row, col);
                // An interior cell passes if it has the light-grey panel background, any slot
                // background (8), or the page-one phone separator block.
                const bool panel = (c.attr >> 4) == 7;
                const bool slot = (c.attr & 0xF0) == 0x80;
                const bool grey_block = c.ch == 219 && c.attr == 0x07;
                EXPECT_TRUE(panel || slot || grey_block)
                    << v.name << " row " << row << " col " << col;
            }
        }
    }
    // The divider starts with a lit left T (195) and ends with a shaded right T (180). Between
    // them only the horizontal line characters are checked, not their colours.
    expect(screen1(), 13, 1, 195, 0x7F);
    expect(screen1(), 13, 79, 180, 0x78);
    for (int col = 2; col <= 78; ++col)
        EXPECT_EQ(screen1().at(13, col).ch, 196) << col;
}

// An inclusive rectangle: rows row1 to row2, then columns col1 to col2.
struct Blank {
    View view;
    int row1, row2, col1, col2;
    int attr;  // -1: any
};

TEST(ScreensLayout, BlankAreas)
{
    // Outside the panels, the form pages are white-on-black blanks (0x0F) and the end screen is
    // dark grey on black (0x08). For example, {screen1(), 1, 3, 31, 80} is the area right of the
    // title box, which ends at column 30.
    std::vector<Blank> blanks = {
        {screen1(), 1, 3, 31, 80, 0x0F}, {screen1(), 4, 4, 1, 80, 0x0F},
        {screen1(), 5, 21, 80, 80, 0x0F}, {screen1(), 22, 25, 1, 80, 0x0F},
        {screen2(), 1, 3, 31, 80, 0x0F}, {screen2(), 4, 4, 1, 80, 0x0F},
        {screen2(), 5, 21, 80, 80, 0x0F}, {screen2(), 22, 25, 1, 80, 0x0F},
        {endscrn(), 4, 4, 1, 33, 0x08},  {endscrn(), 4, 4, 51, 80, 0x08},
        {endscrn(), 1, 3, 80, 80, 0x08}, {endscrn(), 5, 15, 80, 80, 0x08},
        {endscrn(), 16, 25, 1, 80, 0x08},
        // where the file name is written, from column 24; the blanks past a short name
        // are dark grey on light grey like these
        {endscrn(), 6, 6, 23, 36, 0x78}, {endscrn(), 9, 9, 2, 78, -1},
        {endscrn(), 13, 13, 2, 78, -1},
        {intro(), 1, 1, 1, 80, -1}, {intro(), 8, 8, 1, 80, 0x08},
        {intro(), 16, 25, 1, 80, 0x0F},
    };
    // Every view must also read as blanks, in any colour, on rows 26 to 50, below the 25 screen
    // rows.
    for (View v : {intro(), screen1(), screen2(), endscrn()})
        blanks.push_back({v, 26, 50, 1, 80, -1});
    for (const Blank& b : blanks)
        for (int row = b.row1; row <= b.row2; ++row)
            for (int col = b.col1; col <= b.col2; ++col) {
                const Cell c = b.view.at(row, col);
                EXPECT_EQ(c.ch, ' ') << b.view.name << " row " << row << " col " << col;
                if (b.attr >= 0) {
                    EXPECT_EQ(c.attr, b.attr) << b.view.name << " row " << row << " col " << col;
                }
            }
    // The end screen's blank panel rows still lie on light grey.
    for (int col = 2; col <= 78; ++col) {
        EXPECT_EQ(endscrn().at(9, col).attr >> 4, 7);
        EXPECT_EQ(endscrn().at(13, col).attr >> 4, 7);
    }
}

TEST(ScreensLayout, EndScreenSignatureNamesTheCreditedAuthor)
{
    const View e = endscrn();
    std::string row14;
    // Columns 55 to 78 give 24 cells inside the end panel, whose right edge is column 79.
    for (int col = 55; col <= 78; ++col)
        row14 += static_cast<char>(e.at(14, col).ch);
    // If the row is all blanks, find_last_not_of gives npos, the +1 wraps to 0, and the string
    // becomes empty. The ASSERT_GT below then fails instead of substr throwing.
    row14.erase(row14.find_last_not_of(' ') + 1);
    // More than 6 characters means at least one character of author stands before " - Vok".
    ASSERT_GT(row14.size(), 6u);
    ASSERT_EQ(row14.substr(row14.size() - 6), " - Vok");
    EXPECT_EQ(check_fade(e, 14, 55, row14, kRed, 1), "");
    const std::string author = row14.substr(0, row14.size() - 6);

    // The left box credits the same author, as a red fade.
    std::string credit;
    // Columns 2 to 32 are the inside of the left title box, which spans columns 1 to 33.
    for (int col = 2; col <= 32; ++col)
        credit += static_cast<char>(e.at(2, col).ch);
    const std::size_t first = credit.find_first_not_of(' ');
    ASSERT_NE(first, std::string::npos);
    // The credit is trimmed at both ends, and first shifts the start column given to check_fade to
    // 2 + first.
    credit = credit.substr(first, credit.find_last_not_of(' ') - first + 1);
    // The credit only has to contain the author, so other text may surround it.
    EXPECT_NE(credit.find(author), std::string::npos) << credit;
    EXPECT_EQ(check_fade(e, 2, 2 + static_cast<int>(first), credit, kRed, 1), "");
}

} // namespace
