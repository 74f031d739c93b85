// The application file and the end screen, from the logo key to the end of the run.
#include <gtest/gtest.h>

#include <fstream>

#include "vokapp/tests/form_keys.hpp"
#include "vokapp/tests/program_run.hpp"

namespace {

using namespace vokapp_test;

// Reads a fixture: "\e" is the escape character, "$" at the end of a line is CR LF.
std::string fixture(const std::string& name) {
    std::ifstream in(fs::path(VOKAPP_FIXTURE_DIR) / name, std::ios::binary);
    if (!in) throw std::runtime_error("no fixture " + name);
    std::string out, line;
    while (std::getline(in, line)) {
        if (line.empty() || line.back() != '$') throw std::runtime_error("fixture line without $: " + line);
        line.pop_back();
        for (std::size_t p = 0; (p = line.find("\\e", p)) != std::string::npos;) line.replace(p, 2, "\x1b");
        out += line + "\r\n";
    }
    return out;
}

std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

void expect_end_screen(const ProgramRun& r, const std::string& name, const std::string& what) {
    // Slot of twelve cells from column 24 of row 6: light cyan, cyan, then dark grey, on light grey.
    std::string slot = name;
    slot.resize(12, ' ');
    EXPECT_EQ(r.text(24, 6, 12), slot) << what;
    for (int k = 0; k < 12; ++k) EXPECT_EQ(r.attr(24 + k, 6), k == 0 ? 0x7B : k == 1 ? 0x73 : 0x78) << what << " cell " << k;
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
        TempDir dir;
        const ProgramRun r = run_vokapp(dir.path, whole_form(c.page1, c.page2));
        ASSERT_EQ(r.exit_code, 0) << c.what << r.stderr_text;
        EXPECT_EQ(files_in(dir.path), std::vector<std::string>{c.name}) << c.what;
        EXPECT_EQ(slurp(dir.path / c.name), fixture(c.name)) << c.what;
        expect_end_screen(r, c.name, c.what);
    }
}

TEST(ApplicationFile, ShortNamesLeaveTheRestOfTheSlotBlank) {
    TempDir dir;
    const ProgramRun r = run_vokapp(dir.path, whole_form({"q"}, {}));
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_TRUE(fs::exists(dir.path / "Q."));
    expect_end_screen(r, "Q.", "one letter, no age");
}

TEST(ApplicationFile, ASecondRunReplacesTheFile) {
    TempDir dir;
    std::ofstream(dir.path / "ABC.42") << std::string(10000, 'z');
    const ProgramRun r = run_vokapp(dir.path, whole_form({"a1b2c3", "", "42", "", "", "", "", "", "1234"}, {}));
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(slurp(dir.path / "ABC.42"), fixture("ABC.42"));
}

void expect_failed_stop(const ProgramRun& r, int code, const std::string& what) {
    EXPECT_EQ(r.exit_code, code) << what << r.stderr_text;
    EXPECT_EQ(r.state["ended_by"].str, "exit") << what;
    ASSERT_EQ(r.screen.size(), 4000u) << what;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(r.screen[2 * i], ' ') << what << " cell " << i;
        ASSERT_EQ(r.screen[2 * i + 1], 0x07) << what << " cell " << i;
    }
    EXPECT_EQ(r.state["cursor"]["shape"].as_int(), 0x0607) << what;
    EXPECT_TRUE(r.state["blink"].b) << what;
    EXPECT_EQ(dac_of(r.state, 64), mode3_palette()) << what;
}

const std::string kAbcForm = whole_form({"a1b2c3", "", "42"}, {});

TEST(ApplicationFile, CreateFailureStopsWith5) {
    // The file name is taken by a directory: creating fails for every user, root included.
    TempDir dir;
    fs::create_directory(dir.path / "ABC.42");
    const ProgramRun r = run_vokapp(dir.path, kAbcForm);
    expect_failed_stop(r, 5, "name taken by a directory");
    EXPECT_TRUE(fs::is_directory(dir.path / "ABC.42"));
}

TEST(ApplicationFile, WriteFailureStopsWith101) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    fs::create_symlink("/dev/full", dir.path / "ABC.42");
    expect_failed_stop(run_vokapp(dir.path, kAbcForm), 101, "file on a full device");
}

TEST(ApplicationFile, WhatWasWrittenBeforeADiskFullStays) {
    TempDir dir;
    const ProgramRun r = run_vokapp(dir.path, whole_form(kNightOwlPage1, kNightOwlPage2), {}, 700);
    EXPECT_EQ(r.exit_code, 101) << r.stderr_text;
    EXPECT_EQ(slurp(dir.path / "NIGHTOWL.19"), fixture("NIGHTOWL.19").substr(0, 700));
}

} // namespace
