/*
 * Tests how the door front end's command-line options are parsed and passed on. Parsed options go
 * through frontend_config, refusals are matched by part of their UsageError message, and
 * usage_text is searched for the door lines. Whether door is offered depends on the program, so
 * the same arguments can pass for one ProgramSpec and fail for another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/run/options.hpp"

namespace frontends {
namespace {

ProgramSpec named(const char* name) {
    ProgramSpec p;
    p.name = name;
    return p;
}

TEST(DoorOptions, TheDoorAndItsOptionsReachTheFrontEnd) {
    const ProgramSpec form = named("vokapp");
    const RunOptions o = parse_options({"--frontend=door", "--dropfile=/run/bbs/node3/DOOR32.SYS", "--idle=12"}, form);
    EXPECT_EQ(o.frontend, FrontendChoice::Door);
    const FrontendConfig c = frontend_config(o, form);
    EXPECT_EQ(c.dropfile, "/run/bbs/node3/DOOR32.SYS");
    EXPECT_EQ(c.idle_minutes, 12);
    EXPECT_EQ(c.program_name, "vokapp");
    // With no --idle, the door's idle limit in the config falls back to 5 minutes.
    EXPECT_EQ(frontend_config(parse_options({"--frontend=door"}, form), form).idle_minutes, 5);
}

// Each case fails if parsing succeeds. It passes only if a UsageError's message contains the given
// text. Together they check --idle at 0 and 1441, the bounds around the accepted 1 to 1440, and a
// value with a unit suffix.
TEST(DoorOptions, Refusals) {
    struct Case {
        const char* program;
        std::vector<std::string_view> args;
        const char* message;
    } cases[] = {
        {"vgaintro", {"--frontend=door"}, "--frontend=door: vgaintro draws in VGA graphics"},
        {"vokapp", {"--dropfile=D"}, "--dropfile goes with --frontend=door"},
        {"vokapp", {"--frontend=terminal", "--idle=3"}, "--idle goes with --frontend=door"},
        {"vokapp", {"--frontend=door", "--dropfile="}, "--dropfile needs a file name"},
        {"vokapp", {"--frontend=door", "--dropfile"}, "--dropfile needs a value"},
        {"vokapp", {"--frontend=door", "--idle=0"}, "--idle: '0' is not a whole number of minutes from 1 to 1440"},
        {"vokapp", {"--frontend=door", "--idle=1441"}, "from 1 to 1440"},
        {"vokapp", {"--frontend=door", "--idle=5m"}, "--idle: '5m'"},
    };
    for (const Case& c : cases) {
        try {
            parse_options(c.args, named(c.program));
            // Reached only when parse_options returned. Any other exception type escapes the
            // catch, and gtest counts it as a failure of the whole test.
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
        }
    }
}

// For vgaintro, the text must not contain the bare substring "door" anywhere, not only in the
// option lines.
TEST(DoorOptions, HelpListsTheDoorOnlyForTheForm) {
    const std::string form = usage_text(named("vokapp"));
    for (const char* s : {"--frontend=auto|sdl|terminal|headless|door", "  --dropfile=PATH ", "  --idle=MIN "})
        EXPECT_NE(form.find(s), std::string::npos) << s;
    const std::string intro = usage_text(named("vgaintro"));
    for (const char* s : {"door", "--dropfile", "--idle"}) EXPECT_EQ(intro.find(s), std::string::npos) << s;
}

} // namespace
} // namespace frontends
