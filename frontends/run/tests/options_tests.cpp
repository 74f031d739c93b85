/*
 * Tests parse_options, usage_text, version_text, resolve_auto and check_dump_paths against a
 * sample ProgramSpec that has one option of its own. The tests cover reading each option, defaults
 * and which repeats win, the layout of the help text, refusals matched by message text, errors
 * raised by the program's own option hook, the automatic front end choice, and checking dump paths
 * in a temporary directory before any run.
 */
#include "frontends/run/options.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace frontends {
namespace {

// A program with one option of its own, --image=DIR, that refuses an empty directory name.
ProgramSpec program() {
    ProgramSpec program;
    program.name = "demo";
    // Returning false for any other name leaves the option to the runner's own parsing. Throwing
    // here gives the program's own StartupError instead of a UsageError.
    program.option = [](std::string_view name, std::string_view value) {
        if (name != "image") return false;
        if (value.empty()) throw StartupError{64, "--image needs a directory"};
        return true;
    };
    return program;
}

RunOptions parse(std::vector<std::string_view> args) { return parse_options(args, program()); }

TEST(Options, ReadsEveryOption) {
    // "--keys=a{Enter}" yields two keys. "x.png@0" keeps 0 as a real time, unlike a dump with no
    // '@' whose at_ms stays empty.
    const RunOptions o = parse({"--frontend=terminal", "--keys=a{Enter}", "--max-ms=1500",
                                "--dump-screen=s.bin", "--dump-state=out/st.json@250",
                                "--screenshot=a@b.png", "--screenshot=x.png@0",
                                "--scale=integer", "--image=data"});
    EXPECT_EQ(o.frontend, FrontendChoice::Terminal);
    EXPECT_EQ(o.keys.size(), 2u);
    EXPECT_EQ(o.max_ms, 1500);
    EXPECT_EQ(o.scale_mode, "integer");
    EXPECT_FALSE(o.help);
    ASSERT_EQ(o.dumps.size(), 4u);
    EXPECT_EQ(o.dumps[0].kind, DumpKind::Screen);
    EXPECT_EQ(o.dumps[0].path, "s.bin");
    EXPECT_FALSE(o.dumps[0].at_ms);
    EXPECT_EQ(o.dumps[1].kind, DumpKind::State);
    EXPECT_EQ(o.dumps[1].path, "out/st.json");
    EXPECT_EQ(o.dumps[1].at_ms, 250);
    EXPECT_EQ(o.dumps[2].kind, DumpKind::Screenshot);
    EXPECT_EQ(o.dumps[2].path, "a@b.png");  // '@' not followed by a number is part of the name
    EXPECT_EQ(o.dumps[3].at_ms, 0);
}

TEST(Options, DefaultsAndRepeats) {
    const RunOptions none = parse({});
    EXPECT_EQ(none.frontend, FrontendChoice::Auto);
    EXPECT_FALSE(none.max_ms);
    EXPECT_EQ(none.scale_mode, "aspect");
    EXPECT_TRUE(none.dumps.empty());

    // A later --frontend replaces --headless here, and the reverse order gives Headless, so the
    // last choice wins either way. Two dumps to the same file are both kept.
    const RunOptions o = parse({"--headless", "--frontend=sdl", "--max-ms=5", "--max-ms=7",
                                "--dump-state=a.json@1", "--dump-state=a.json@2", "--help"});
    EXPECT_EQ(o.frontend, FrontendChoice::Sdl);  // the last choice wins
    EXPECT_EQ(o.max_ms, 7);
    EXPECT_EQ(o.dumps.size(), 2u);  // dumps add up
    EXPECT_TRUE(o.help);
    EXPECT_EQ(parse({"--frontend=sdl", "--headless"}).frontend, FrontendChoice::Headless);
    EXPECT_TRUE(parse({"-h"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    EXPECT_TRUE(parse({"--exit-at-end"}).exit_at_end);
    EXPECT_EQ(parse({"--start-at=20000"}).start_at_ms, 20000);
}

// --help: every section, each with its second column at one place.
TEST(Options, HelpListsOptionsKeysWindowKeysAndExitCodesAligned) {
    ProgramSpec p = program();
    p.keys = {{"Esc", "ends it"}};
    p.exit_codes = {{"65", "a bad image"}, {"0", "done"}};
    // The key line puts its description at column 20: two spaces, "Esc" and fifteen spaces. The
    // exit codes must show the program's 0 line directly before the runner's 64 line, even though
    // the spec lists 65 first.
    const std::string text = usage_text(p);
    for (const char* part : {"usage: demo [options]", "\nOptions:\n", "  -h, --help", "  --version",
                             "  --exit-at-end", "\nKeys:\n  Esc               ends it\n",
                             "\nKeys of the window:\n", "  Alt+Enter         ", "  Ctrl+F5           ",
                             "  Alt+Pause         ", "\nExit codes:\n  0                 done\n  64 ",
                             "  65                a bad image\n", "  124               --max-ms"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // rfind with position 0 checks that the version text starts with the program name and a space.
    EXPECT_EQ(version_text(p).rfind("demo ", 0), 0u);
}

struct BadLine {
    std::vector<std::string_view> args;
    const char* message_part;
};

TEST(Options, RefusesBadCommandLines) {
    // Refused forms include "--" and "-x", which count as stray arguments rather than option
    // markers. A dump with only a time after '@' counts as having no file name. --keys errors
    // carry the script's own character position after the option name.
    const BadLine cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--verbose=1"}, "unknown option --verbose"},
        {{"file.txt"}, "unexpected argument 'file.txt'"},
        {{"-x"}, "unexpected argument '-x'"},
        {{"--version=2"}, "--version takes no value"},
        {{"--exit-at-end=1"}, "--exit-at-end takes no value"},
        {{"--start-at=soon"}, "--start-at: 'soon' is not a whole number of milliseconds"},
        {{"--start-at"}, "--start-at needs a value"},
        {{"--screenshot=x.png@abc"}, "'abc' after '@' is not a time"},
        {{"--screenshot=x.jpg"}, "x.jpg: a screenshot is a PNG file"},
        {{"--screenshot=shot"}, "shot: a screenshot is a PNG file"},
        {{"--"}, "unexpected argument '--'"},
        {{"--frontend=x11"}, "unknown front end 'x11'"},
        {{"--frontend"}, "--frontend needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--help=me"}, "--help takes no value"},
        {{"--keys"}, "--keys needs a value"},
        {{"--keys=ab{Nope}"}, "--keys: at character 4: unknown key name {Nope}"},
        {{"--keys=a}"}, "--keys: at character 2:"},
        {{"--max-ms=abc"}, "--max-ms: 'abc'"},
        {{"--max-ms=-1"}, "--max-ms: '-1'"},
        {{"--max-ms="}, "--max-ms: ''"},
        {{"--max-ms=12ms"}, "--max-ms: '12ms'"},
        {{"--max-ms=99999999999999999999"}, "--max-ms"},
        {{"--scale=zoom"}, "--scale: unknown mode 'zoom'"},
        {{"--dump-screen="}, "--dump-screen needs a file name"},
        {{"--dump-screen=@100"}, "--dump-screen needs a file name"},
        {{"--dump-state=s.json@"}, "'' after '@' is not a time"},
        {{"--dump-state=s.json@12x"}, "'12x' after '@' is not a time"},
        {{"--screenshot"}, "--screenshot needs a value"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.message_part);
        try {
            parse(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(e.message.find(c.message_part), std::string::npos) << e.message;
        }
    }
}

// The program hook's exit code 64 and message reach the caller unchanged. A spec without an option
// hook treats --image as unknown and refuses it with a UsageError.
TEST(Options, ProgramOptionErrorsComeFromTheProgram) {
    try {
        parse({"--image="});
        ADD_FAILURE() << "accepted";
    } catch (const StartupError& e) {
        EXPECT_EQ(e.exit_code, 64);
        EXPECT_EQ(e.message, "--image needs a directory");
    }
    ProgramSpec bare;  // a program without options of its own
    EXPECT_THROW(parse_options({"--image=x"}, bare), UsageError);
}

TEST(Options, AutoPicksWindowThenTerminalElseNamesHeadless) {
    // A true first flag picks Sdl whatever the second is; only the second gives Terminal. With
    // neither, a UsageError is raised whose message points at --headless.
    EXPECT_EQ(resolve_auto(true, true), FrontendChoice::Sdl);
    EXPECT_EQ(resolve_auto(true, false), FrontendChoice::Sdl);
    EXPECT_EQ(resolve_auto(false, true), FrontendChoice::Terminal);
    try {
        resolve_auto(false, false);
        ADD_FAILURE() << "picked a front end";
    } catch (const UsageError& e) {
        EXPECT_NE(e.message.find("--headless"), std::string::npos) << e.message;
    }
}

TEST(Options, ChecksDumpPathsBeforeTheRun) {
    namespace fs = std::filesystem;
    // The process id keeps concurrent test runs from sharing a directory.
    const fs::path dir = fs::temp_directory_path() / ("runner_paths_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string ok = (dir / "new.bin").string();
    const std::string missing_dir = (dir / "no" / "such.bin").string();
    const std::string a_directory = dir.string();

    RunOptions o;
    // Each dump is built as kind, path and optional time. A relative file name in the working
    // directory is accepted as well.
    o.dumps = {{DumpKind::Screen, ok, std::nullopt}, {DumpKind::State, "relative.json", 5}};
    EXPECT_NO_THROW(check_dump_paths(o));
    EXPECT_FALSE(fs::exists(ok));  // the check writes nothing

    // A file under a directory that does not exist, and a path that is itself a directory, are
    // both refused with a message naming the path.
    for (const std::string& bad : {missing_dir, a_directory}) {
        SCOPED_TRACE(bad);
        o.dumps = {{DumpKind::Screenshot, bad, std::nullopt}};
        try {
            check_dump_paths(o);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(e.message.find(bad), std::string::npos) << e.message;
        }
    }
    // No assertion here aborts the test early, so the directory is removed unless an exception
    // escapes.
    fs::remove_all(dir);
}

} // namespace
} // namespace frontends
