// --out-dir: the application file goes into the directory named, the name rule unchanged;
// dumps stay relative to the current directory; a directory that cannot be written is
// refused before the run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "vokapp/tests/form_keys.hpp"
#include "vokapp/tests/program_run.hpp"

namespace vokapp_test {
namespace {

TEST(OutDir, TheFileGoesIntoTheDirectoryNamed) {
    TempDir dir;
    fs::create_directory(dir / "apps");
    testsupport::HeadlessRun h;
    h.exe = testsupport::program("vokapp");
    h.dir = dir.path;
    h.keys = whole_form(kNightOwlPage1, kNightOwlPage2);
    h.args = {"--out-dir=apps", "--dump-screen=here.bin"};
    const testsupport::RunResult r = testsupport::run_headless(h);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_TRUE(fs::exists(dir / "apps" / "NIGHTOWL.19"));
    EXPECT_FALSE(fs::exists(dir / "NIGHTOWL.19"));
    EXPECT_TRUE(fs::exists(dir / "here.bin"));  // a dump path is still the current directory's
    TempDir plain;
    ASSERT_EQ(run_vokapp(plain.path, whole_form(kNightOwlPage1, kNightOwlPage2)).exit_code, 0);
    EXPECT_EQ(read_file(dir / "apps" / "NIGHTOWL.19"), read_file(plain / "NIGHTOWL.19"));
}

TEST(OutDir, ADirectoryThatCannotBeWrittenIsRefusedBeforeTheRun) {
    TempDir dir;
    std::ofstream(dir / "afile") << "x";
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        std::string arg, said;
        bool as_root;
    } cases[] = {
        {"--out-dir=missing", "vokapp: --out-dir=missing: no such directory", true},
        {"--out-dir=afile", "vokapp: --out-dir=afile: not a directory", true},
        {"--out-dir=locked", "vokapp: --out-dir=locked: the directory is not writable", false},
        {"--out-dir=", "vokapp: --out-dir needs a directory (--out-dir=DIR)", true},
    };
    for (const Case& c : cases) {
        if (!c.as_root && ::geteuid() == 0) continue;
        const ProgramRun r = run_vokapp(dir.path, "x", {c.arg});
        EXPECT_EQ(r.exit_code, c.arg == "--out-dir=" ? 64 : 73) << c.arg;
        EXPECT_EQ(r.stderr_text, c.said + "\n") << c.arg;
        EXPECT_TRUE(r.screen.empty()) << c.arg << ": the run started";
    }
}

} // namespace
} // namespace vokapp_test
