// The logo screen and the end screen's credits: where the artwork may draw, in which
// colours and characters, and that the credits agree with each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "vokapp/screens/tests/screen_view.hpp"

namespace {

using namespace screens_test;

bool is_block(std::uint8_t ch) { return ch == 32 || (ch >= 219 && ch <= 223); }
bool is_shade(std::uint8_t ch) { return ch >= 176 && ch <= 178; }

std::string text_at(const View& v, int row, int col1, int col2)
{
    std::string s;
    for (int col = col1; col <= col2; ++col)
        s += static_cast<char>(v.at(row, col).ch);
    return s;
}

TEST(ScreensArt, LogoIsWhiteBlocksOverColumns19To61WithTheSignature)
{
    const View v = intro();
    int lit = 0;
    for (int row = 2; row <= 7; ++row)
        for (int col = 1; col <= 80; ++col) {
            const Cell c = v.at(row, col);
            SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
            if (row == 4 && (col == 19 || col == 20)) {
                EXPECT_TRUE(std::isalpha(c.ch));
                EXPECT_EQ(c.attr, 0x08);
            } else if (col < 19 || col > 61) {
                EXPECT_EQ(c.ch, ' ');
            } else if (c.ch != ' ' || c.attr == 0x7F) {
                EXPECT_TRUE(is_block(c.ch) || is_shade(c.ch)) << int(c.ch);
                EXPECT_TRUE(c.attr == 0x0F || c.attr == 0x7F) << std::hex << int(c.attr);
                ++lit;
            }
        }
    EXPECT_GT(lit, 80);  // a logo, not a few strokes
}

TEST(ScreensArt, MemberRollHeadingAndFrame)
{
    const View v = intro();
    const std::string heading = "\xf9\xfe MemberS \xfe\xf9";
    EXPECT_EQ(text_at(v, 10, 32, 44), heading);
    for (int col = 32; col <= 44; ++col)
        EXPECT_EQ(v.at(10, col).attr, 0x7F) << col;

    for (int row = 9; row <= 15; ++row)
        for (int col = 1; col <= 80; ++col) {
            const Cell c = v.at(row, col);
            if (col < 2 || col > 75) {
                EXPECT_EQ(c.ch, ' ') << row << "," << col;
                continue;
            }
            EXPECT_EQ(c.attr & 0x80, 0) << row << "," << col;
            if (is_shade(c.ch) || (c.ch >= 219 && c.ch <= 223)) {
                const int fg = c.attr & 0x0F;
                EXPECT_TRUE(fg == 8 || fg == 7) << row << "," << col;  // dark or light grey
            }
        }
    // Rows 11-13: handles separated by bullets, centred in the frame.
    for (int row = 11; row <= 13; ++row) {
        const std::string line = text_at(v, row, 8, 69);
        EXPECT_GE(std::count(line.begin(), line.end(), '\xf9'), 2) << row;
        const auto first = line.find_first_not_of(' ');
        const auto last = line.find_last_not_of(' ');
        const auto left = static_cast<int>(first);
        const auto right = static_cast<int>(line.size() - 1 - last);
        EXPECT_LE(std::abs(left - right), 1) << line;
        for (int col = 8; col <= 69; ++col)  // the panel inside the frame's pillars
            EXPECT_EQ(v.at(row, col).attr >> 4, 7) << row << "," << col;
    }
}

TEST(ScreensArt, LogoHasNoLightGreyStripe)
{
    // White on light grey only softens a corner or an edge here and there; a run of
    // such cells reads as a grey band through the letters.
    const View v = intro();
    for (int row = 2; row <= 7; ++row) {
        int run = 0;
        for (int col = 19; col <= 61; ++col) {
            run = v.at(row, col).attr == 0x7F ? run + 1 : 0;
            EXPECT_LE(run, 2) << "row " << row << " col " << col;
        }
    }
}

TEST(ScreensArt, MemberHandlesAreDrawnWholeInOneColour)
{
    // A handle whose letters change colour part way reads as two words.
    const View v = intro();
    for (int row = 11; row <= 14; ++row) {
        int word_attr = -1;
        for (int col = 4; col <= 73; ++col) {
            const Cell c = v.at(row, col);
            if (!std::isalpha(c.ch)) {
                if (c.ch != ' ')
                    word_attr = -1;  // a bullet ends the handle; a blank may be inside one
                continue;
            }
            if (word_attr < 0)
                word_attr = c.attr;
            EXPECT_EQ(c.attr, word_attr) << "row " << row << " col " << col;
            EXPECT_EQ(c.attr & 0x0F, 0) << "row " << row << " col " << col;  // black letters
        }
    }
}

TEST(ScreensArt, IntroAndEndScreenUseNoBrightBackgrounds)
{
    for (View v : {intro(), endscrn()})
        for (int row = 1; row <= 50; ++row)
            for (int col = 1; col <= 80; ++col)
                EXPECT_EQ(v.at(row, col).attr & 0x80, 0) << v.name << " " << row << "," << col;
}

TEST(ScreensArt, EndScreenLogoIsLightGreyHalfBlocksClearOfItsNeighbours)
{
    const View v = endscrn();
    int lit = 0;
    for (int row = 1; row <= 4; ++row)
        for (int col = 34; col <= 50; ++col) {
            const Cell c = v.at(row, col);
            EXPECT_TRUE(is_block(c.ch)) << row << "," << col;
            if (c.ch != ' ') {
                EXPECT_EQ(c.attr, 0x07) << row << "," << col;
                ++lit;
            }
        }
    EXPECT_GT(lit, 20);

    // The logo keeps off the boxes beside it, the top of the screen and the panel
    // below: blank columns 34 and 50, nothing in the upper half of row 1 or the lower
    // half of row 4.
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(v.at(row, 34).ch, ' ') << row;
        EXPECT_EQ(v.at(row, 50).ch, ' ') << row;
    }
    for (int col = 34; col <= 50; ++col) {
        const std::uint8_t top = v.at(1, col).ch;
        const std::uint8_t bottom = v.at(4, col).ch;
        EXPECT_TRUE(top == ' ' || top == 220) << col;     // lower half block
        EXPECT_TRUE(bottom == ' ' || bottom == 223) << col;  // upper half block
    }
}

TEST(ScreensArt, OpeningCreditNamesTheSigningArtistAndAMember)
{
    const View e = endscrn();
    std::string box = text_at(e, 2, 53, 78);
    box.erase(box.find_last_not_of(' ') + 1);
    ASSERT_EQ(box.rfind("Opening Ansi - ", 0), 0u) << box;
    ASSERT_GT(box.size(), 21u);
    ASSERT_EQ(box.substr(box.size() - 6), " - Vok");
    const std::string artist = box.substr(15, box.size() - 21);
    EXPECT_EQ(check_fade(e, 2, 53, box, kRed, 1), "");

    const View v = intro();
    EXPECT_EQ(text_at(v, 4, 19, 20), artist.substr(0, 2));
    std::string roll;
    for (int row = 11; row <= 14; ++row)
        roll += text_at(v, row, 2, 75);
    EXPECT_NE(roll.find(artist), std::string::npos) << artist;
}

} // namespace
