#pragma once
// Key scripts that reach the fields of the form.
#include <string>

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

// Ends a run that waits in a field.
inline const char* kStop = "--max-ms=30000";

} // namespace vokapp_test
