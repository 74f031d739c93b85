#pragma once
// Key scripts that reach the fields of the form.
#include <string>
#include <vector>

namespace vokapp_test {

inline std::string rep(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += key;
    return s;
}

// The logo key, then Tab to field n (1-based) of page 1.
inline std::string page1_field(int n) { return "x" + rep("{Tab}", n - 1); }
// Through page 1, then Tab to field n of page 2.
inline std::string page2_field(int n) { return "x" + rep("{Tab}", 19) + rep("{Tab}", n - 1); }

inline constexpr char kFiller = '\xFA';
inline constexpr int kAnswerAttr = 0x8F;  // white on dark grey
inline constexpr int kFillerAttr = 0x87;  // light grey on dark grey

// The whole form: the logo key, the 19 answers of page 1 and the 24 of page 2 in editing
// order, each followed by Tab; the last Tab ends the form. Missing answers stay empty.
inline std::string whole_form(std::vector<std::string> page1, std::vector<std::string> page2) {
    page1.resize(19);
    page2.resize(24);
    std::string s = "x";
    for (const auto& a : page1) s += a + "{Tab}";
    for (const auto& a : page2) s += a + "{Tab}";
    return s;
}

inline const std::vector<std::string> kNightOwlPage1 = {
    "night owl", "Ann Smith 2", "19", "7", "12 Elm Street", "Apt. 4", "Copper Harbour", "MI", "123456789",
    "5550101234", "555 01", "Acme 14400", "386/33", "I draw.", "I code.", "", "line four", "", "the end"};
inline const std::vector<std::string> kNightOwlPage2 = {
    "The Rusty Anchor", "5550109999", "Night Shift", "555", "Third Board", "555010", "Group A", "", "Group C", "",
    "", "Group F", "x", "", "X", "", "x", "o", "f", "p", "w", "v", "q", "l"};

// Ends a run that waits in a field.
inline const char* kStop = "--max-ms=30000";

} // namespace vokapp_test
