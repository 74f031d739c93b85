// Pieces of the form program that need no screen: the prompt's column table and the
// file-name rule.
#include <gtest/gtest.h>

#include "vokapp/appfile.hpp"
#include "vokapp/globals.hpp"
#include "vokapp/waitkey.hpp"

namespace {

// The table is compared entry by entry, with failures named by 1-based position. Each column must
// also satisfy column + 24 <= 79, so a 25-character prompt never reaches column 80.
TEST(PromptColumns, MatchTheCosineTable) {
    const std::array<std::uint8_t, 80> want = {
        28, 26, 24, 22, 20, 18, 15, 13, 11, 8,  6,  3,  1,  2,  4,  7,  10, 12, 15, 18,
        20, 23, 26, 28, 31, 33, 36, 38, 40, 42, 44, 46, 48, 50, 51, 52, 53, 54, 55, 55,
        55, 55, 54, 53, 52, 51, 49, 47, 44, 42, 38, 35, 31, 27, 22, 18, 13, 8,  2,  3,
        9,  14, 20, 25, 30, 35, 40, 44, 48, 51, 53, 54, 55, 55, 53, 51, 47, 42, 37, 30,
    };
    const auto got = vokapp::PromptColumns();
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(int(got[i]), int(want[i])) << "position " << i + 1;
    for (std::uint8_t c : got) EXPECT_LE(c + 24, 79) << "a prompt must end before column 80";
}

// Each case reaches the rule through globals: AppInfo1.Handle and Age go in, and BuildFileName
// leaves the result in FileName. Kept letters are uppercased and cut to eight. Other characters
// are dropped, so "a1b2c3" with age 42 gives "ABC.42". A handle with no letters gives
// "Applicat.ion".
TEST(FileName, FromTheHandleLettersAndTheAge) {
    struct Case {
        std::string handle, age, want;
    };
    const Case cases[] = {
        {"night owl", "19", "NIGHTOWL.19"},
        {"a1b2c3", "42", "ABC.42"},
        {"silvermoon fox", "30", "SILVERMO.30"},
        {"abcdefgh", "1", "ABCDEFGH.1"},
        {"abcdefghi", "", "ABCDEFGH."},
        {"night owl", "", "NIGHTOWL."},
        {"x", "7", "X.7"},
        {"", "19", "Applicat.ion"},
        {"1234", "19", "Applicat.ion"},
        {"#!? -_.", "", "Applicat.ion"},
        {"\xE4\x81pl\xFC", "5", "PL.5"},  // codes above 127 are dropped
        {"../etc/pass", "1", "ETCPASS.1"},
        {"Zz{|}~`@[", "", "ZZ."},
    };
    for (const Case& c : cases) {
        // Globals are reset before every case, so no handle, age or file name carries over from
        // the previous one.
        vokapp::reset_globals();
        vokapp::AppInfo1.Handle = c.handle;
        vokapp::AppInfo1.Age = c.age;
        vokapp::BuildFileName();
        EXPECT_EQ(vokapp::FileName.view(), c.want) << "handle '" << c.handle << "' age '" << c.age << "'";
        // Whatever the input, the name stays within 12 characters.
        EXPECT_LE(vokapp::FileName.length(), 12u);
    }
}

} // namespace
