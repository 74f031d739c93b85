// The application file and the end screen, from the logo key to the end of the run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "vokapp/tests/form_keys.hpp"
#include "vokapp/tests/program_run.hpp"

namespace {

using namespace vokapp_test;

// Reads a fixture: "\e" is the escape character, "$" at the end of a line is CR LF.
std::string fixture(const std::string& name) {
    // Binary mode keeps line endings exactly as stored, with no newline translation.
    std::ifstream in(fs::path(VOKAPP_FIXTURE_DIR) / name, std::ios::binary);
    if (!in) throw std::runtime_error("no fixture " + name);
    std::string out, line;
    while (std::getline(in, line)) {
        // getline strips only the '\n'. A fixture saved with CR LF leaves '\r' last and throws
        // here, as an empty line does.
        if (line.empty() || line.back() != '$') throw std::runtime_error("fixture line without $: " + line);
        line.pop_back();
        // Each two-character "\e" becomes one escape byte. For example, "\e[1m$" yields ESC "[1m"
        // followed by CR LF.
        for (std::size_t p = 0; (p = line.find("\\e", p)) != std::string::npos;) line.replace(p, 2, "\x1b");
        out += line + "\r\n";
    }
    return out;
}

std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> names;
    // Directory order is unspecified. The callers compare against a single-name vector, so order
    // does not matter.
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

void expect_end_screen(const ProgramRun& r, const std::string& name, const std::string& what) {
    // Slot of twelve cells from column 24 of row 6: light cyan, cyan, then dark grey, on light grey.
    std::string slot = name;
    // The name is padded with blanks to 12 cells. For example, "Q." becomes "Q." plus ten blanks,
    // and "NIGHTOWL.19" gets one blank.
    slot.resize(12, ' ');
    EXPECT_EQ(r.text(24, 6, 12), slot) << what;
    // Colour goes by cell position, not by character: cell 0 is light cyan (0x7B), cell 1 cyan
    // (0x73), and the rest dark grey (0x78), blanks included.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(r.attr(24 + k, 6), k == 0 ? 0x7B : k == 1 ? 0x73 : 0x78) << what << " cell " << k;
    // The cursor rests at column 1, row 16, the first row below the end panel, which ends at row
    // 15.
    EXPECT_EQ(r.state["cursor"]["col"].as_int(), 1) << what;
    EXPECT_EQ(r.state["cursor"]["row"].as_int(), 16) << what;
    EXPECT_EQ(r.state["cursor"]["shape"].as_int(), 0x0607) << what;
    EXPECT_FALSE(r.state["cursor"]["hidden"].b) << what;
    EXPECT_TRUE(r.state["blink"].b) << what;
    EXPECT_EQ(dac_of(r.state, 64), mode3_palette()) << what;
}

struct FileCase {
    const char* what;
    std::vector<std::string> page1, page2;
    std::string name;
};

const std::vector<FileCase>& file_cases() {
    // The table is built once on the first call and returned by reference. The cases show names
    // such as "a1b2c3" with age "42" giving "ABC.42", "silvermoon fox" with an empty age giving
    // "SILVERMO.", and a handle without letters giving "Applicat.ion".
    static const std::vector<FileCase> cases = {
        {"night owl, age 19, most answers, three marks", kNightOwlPage1, kNightOwlPage2, "NIGHTOWL.19"},
        {"13 letters, empty age, all five marks, short numbers",
         {"silvermoon fox", "Silver", "", "", "", "", "", "", "12345", "555", "55"},
         {"", "5", "", "123456", "", "12 4567 90", "", "", "", "", "", "", "x", "x", "x", "x", "x"},
         "SILVERMO."},
        {"letters among digits, four-digit zip, no mark", {"a1b2c3", "", "42", "", "", "", "", "", "1234"}, {},
         "ABC.42"},
        {"a handle without letters", {"1234 #!", "", "7"}, {}, "Applicat.ion"},
    };
    return cases;
}

TEST(ApplicationFile, LinesByteForByteAndTheEndScreen) {
    for (const FileCase& c : file_cases()) {
        // Each case gets a fresh directory, so one case's file cannot meet the next case's run.
        TempDir dir;
        const ProgramRun r = run_vokapp(dir.path, whole_form(c.page1, c.page2));
        ASSERT_EQ(r.exit_code, 0) << c.what << r.stderr_text;
        // The run must leave exactly one file, under the expected name.
        EXPECT_EQ(files_in(dir.path), std::vector<std::string>{c.name}) << c.what;
        EXPECT_EQ(slurp(dir.path / c.name), fixture(c.name)) << c.what;
        expect_end_screen(r, c.name, c.what);
    }
}

TEST(ApplicationFile, ShortNamesLeaveTheRestOfTheSlotBlank) {
    TempDir dir;
    // Only the handle "q" is typed. The file name becomes the upper-case "Q." with nothing after
    // the dot.
    const ProgramRun r = run_vokapp(dir.path, whole_form({"q"}, {}));
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_TRUE(fs::exists(dir.path / "Q."));
    expect_end_screen(r, "Q.", "one letter, no age");
}

TEST(ApplicationFile, ASecondRunReplacesTheFile) {
    TempDir dir;
    // The old file is 10000 bytes. The exact comparison below fails if any of those bytes survive
    // past the new content.
    std::ofstream(dir.path / "ABC.42") << std::string(10000, 'z');
    const ProgramRun r = run_vokapp(dir.path, whole_form({"a1b2c3", "", "42", "", "", "", "", "", "1234"}, {}));
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(slurp(dir.path / "ABC.42"), fixture("ABC.42"));
}

void expect_failed_stop(const ProgramRun& r, int code, const std::string& what) {
    EXPECT_EQ(r.exit_code, code) << what << r.stderr_text;
    EXPECT_EQ(r.state["ended_by"].str, "exit") << what;
    // 4000 bytes are 2000 cells of the 80 by 25 screen, each stored as a character byte at an even
    // index followed by its attribute.
    ASSERT_EQ(r.screen.size(), 4000u) << what;
    // ASSERT stops at the first wrong cell rather than reporting up to 2000 failures.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(r.screen[2 * i], ' ') << what << " cell " << i;
        ASSERT_EQ(r.screen[2 * i + 1], 0x07) << what << " cell " << i;
    }
    EXPECT_EQ(r.state["cursor"]["shape"].as_int(), 0x0607) << what;
    EXPECT_TRUE(r.state["blink"].b) << what;
    EXPECT_EQ(dac_of(r.state, 64), mode3_palette()) << what;
}

// Only handle, real name and age are answered. That is enough to name the file ABC.42, the name
// kNotSaved expects.
const std::string kAbcForm = whole_form({"a1b2c3", "", "42"}, {});

const std::string kNotSaved = "vokapp: ABC.42 could not be written: access denied (run-time error 5)";

// The name is taken by something the form may not write through or over. Every case holds
// for root as well, except the read-only directory, which root may write into.
TEST(ApplicationFile, CreateFailureStopsWith5AndSaysWhyOnTheHost) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> plant;
        bool as_root;
    } cases[] = {
        {"a directory", [](const fs::path& d) { fs::create_directory(d / "ABC.42"); }, true},
        {"a read-only file",
         [](const fs::path& d) {
             std::ofstream(d / "ABC.42") << "keep";
             fs::permissions(d / "ABC.42", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         true},
        {"a link to a file elsewhere",
         [](const fs::path& d) {
             std::ofstream(d / "elsewhere") << "keep";
             fs::create_symlink(d / "elsewhere", d / "ABC.42");
         },
         true},
        {"a link to where no file is yet", [](const fs::path& d) { fs::create_symlink(d / "new", d / "ABC.42"); },
         true},
        {"a named pipe nobody reads", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "ABC.42").c_str(), 0600), 0); },
         true},
        {"a read-only directory",
         [](const fs::path& d) {
             fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         },
         false},
    };
    for (const auto& c : cases) {
        // Root can write into a read-only directory, so that case would not fail and is skipped
        // under euid 0.
        if (!c.as_root && ::geteuid() == 0) continue;
        TempDir dir;
        const fs::path work = dir.path;
        c.plant(work);
        const ProgramRun r = run_vokapp(work, kAbcForm);
        expect_failed_stop(r, 5, c.what);
        EXPECT_NE(r.stderr_text.find(kNotSaved), std::string::npos) << c.what << ": " << r.stderr_text;
        // Only the link case creates "elsewhere", and its target must still hold "keep".
        if (fs::exists(work / "elsewhere")) {
            EXPECT_EQ(slurp(work / "elsewhere"), "keep") << c.what;
        }
        // A dangling link must not cause its target to be created.
        EXPECT_FALSE(fs::exists(work / "new")) << c.what;
        // This gives the owner full rights back on the work directory, which the
        // read-only-directory case took away.
        fs::permissions(work, fs::perms::owner_all, fs::perm_options::add);
    }
}

// A file-size limit fails the write as a full disk does. The process must not die of the
// limit's signal: the form stops with 101 through its exit procedure and says so.
TEST(ApplicationFile, WhatWasWrittenBeforeADiskFullStays) {
    TempDir dir;
    // 700 is the file-size limit in bytes, as the expected file length below shows.
    const ProgramRun r = run_vokapp(dir.path, whole_form(kNightOwlPage1, kNightOwlPage2), {}, 700);
    EXPECT_EQ(r.exit_code, 101) << r.stderr_text;
    EXPECT_EQ(slurp(dir.path / "NIGHTOWL.19"), fixture("NIGHTOWL.19").substr(0, 700));
    EXPECT_NE(r.stderr_text.find("vokapp: NIGHTOWL.19 could not be written: disk write error (run-time error 101)"),
              std::string::npos)
        << r.stderr_text;
}

TEST(ApplicationFile, WriteToAFullDeviceStopsWith101) {
    // A device the user names is written as DOS writes to a device: here through a name
    // in the directory that is the device itself.
    if (::geteuid() != 0 || !fs::exists("/dev/full")) GTEST_SKIP() << "needs root to make a device node";
    TempDir dir;
    // A character device with major 1 and minor 7, the numbers of /dev/full on Linux, where every
    // write fails for lack of space. It is made under the file name the form will open.
    ASSERT_EQ(::mknod((dir.path / "ABC.42").c_str(), S_IFCHR | 0666, ::makedev(1, 7)), 0);
    expect_failed_stop(run_vokapp(dir.path, kAbcForm), 101, "file on a full device");
}

} // namespace
