/*
 * Checks the 255-character limit of ShortString and UpCase over all 256 codes, then the exit chain
 * through run_program on a reset pc::Machine, taking the final code from the pc::Terminated that
 * ends each run.
 */
#include <gtest/gtest.h>

#include <string>

#include "pc/machine.hpp"
#include "rtl/shortstring.hpp"
#include "rtl/system.hpp"

namespace {

TEST(ShortString, AppendStopsAt255AndUpCaseTouchesOnlyAsciiLetters) {
    rtl::ShortString s;
    for (int i = 0; i < 300; ++i) s.push_back('a');
    EXPECT_EQ(s.length(), 255u);
    s.pop_back();
    EXPECT_EQ(s.length(), 254u);
    rtl::ShortString t(std::string(400, 'b'));
    EXPECT_EQ(t.length(), 255u);

    for (int c = 0; c < 256; ++c) {
        const char in = static_cast<char>(c);
        const char want = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : in;
        EXPECT_EQ(rtl::UpCase(in), want) << "code " << c;
    }
}

std::string trail;

void exit_b() {
    trail += "b";
    // Passes on the code it was called with, so the chain's result stays whatever the procedure
    // before it set.
    rtl::Halt(rtl::ExitCode);  // a Halt inside an exit procedure lets the chain go on
}
rtl::ExitProcedure saved_for_a = nullptr;
// Records the code it sees, hands on to exit_b, then Halts with 9; every case that installs both
// ends with 9.
void exit_a() {
    trail += "a" + std::to_string(rtl::ExitCode);
    rtl::ExitProc = saved_for_a;  // hand on to the one installed before
    rtl::ExitCode = 9;
    rtl::Halt(rtl::ExitCode);
}

int run_and_catch(void (*body)()) {
    pc::Machine m;
    pc::Machine::Binding bind(m);
    m.reset();
    try {
        rtl::run_program(body);
    } catch (const pc::Terminated& t) {
        return t.exit_code;
    }
    // Only reached if run_program returned without terminating.
    return -1;
}

TEST(ExitChain, RunsEveryProcedureNewestFirstAndEndsWithTheLastExitCode) {
    struct Case {
        const char* what;
        void (*body)();
        std::string want_trail;
        int want_code;
    };
    // For "halt 5": b and then a are installed, Halt(5) sets the code to 5, a records "a5" and
    // Halts with 9, and b records "b": the trail is "a5b" and the code is 9.
    const Case cases[] = {
        {"normal end", [] { rtl::ExitProc = &exit_b; saved_for_a = rtl::ExitProc; rtl::ExitProc = &exit_a; },
         "a0b", 9},
        {"halt 5", [] { rtl::ExitProc = &exit_b; saved_for_a = rtl::ExitProc; rtl::ExitProc = &exit_a; rtl::Halt(5); },
         "a5b", 9},
        {"run error, one procedure", [] { rtl::ExitProc = &exit_b; rtl::RunError(101); }, "b", 101},
        {"no procedure", [] { rtl::Halt(3); }, "", 3},
    };
    for (const Case& c : cases) {
        trail.clear();
        EXPECT_EQ(run_and_catch(c.body), c.want_code) << c.what;
        EXPECT_EQ(trail, c.want_trail) << c.what;
        // Each case must leave the chain empty.
        EXPECT_EQ(rtl::ExitProc, nullptr) << c.what;
    }
}

} // namespace
