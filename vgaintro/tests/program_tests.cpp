// The vgaintro executable, run headless: built-in image, --image, refused images.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/files.hpp"
#include "testsupport/headless_run.hpp"
#include "testsupport/temp_dir.hpp"
#include "vgaintro/tests/bad_images.hpp"

namespace vgaintro::test {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;

struct ProgramTest : ::testing::Test {
    testsupport::TempDir temp;
    const fs::path dir = temp.path;

    // prefix runs the program ({"timeout", "20"}); file_size_limit caps what it writes.
    testsupport::RunResult Run(std::vector<std::string> args, std::vector<std::string> prefix = {},
                               std::optional<long long> file_size_limit = {}) {
        return testsupport::run_headless({.exe = testsupport::program("vgaintro"),
                                          .dir = dir,
                                          .args = std::move(args),
                                          .file_size_limit = file_size_limit,
                                          .prefix = std::move(prefix)});
    }
};

TEST_F(ProgramTest, EveryBadImageIsRefusedBeforeAnythingIsShown) {
    for (const BadImage& bad : BadImages()) {
        ImageBlocks im = MakeImage();
        bad.spoil(im);
        const fs::path image = dir / "image";
        fs::create_directories(image);
        WriteImageDir(image, im);
        const fs::path shot = dir / "shot.png";
        const auto r = Run({"--image=" + image.string(), "--screenshot=" + shot.string()});
        EXPECT_EQ(r.exit_code, 65) << bad.name;
        std::string expected = bad.message;
        if (bad.name == "short font") expected = "font.bin size in bytes = 63999 breaks the limit: exactly 64000";
        if (bad.name == "long picture") expected = "picture.bin size in bytes = 64785 breaks the limit: exactly 64784";
        EXPECT_EQ(r.stderr_text, "vgaintro: data image refused: " + expected + "\n") << bad.name;
        EXPECT_FALSE(fs::exists(shot)) << bad.name;
        fs::remove_all(image);
    }
}

TEST_F(ProgramTest, AMissingImageDirectoryIsRefused) {
    const auto r = Run({"--image=" + (dir / "nothing").string()});
    EXPECT_EQ(r.exit_code, 66);
    EXPECT_NE(r.stderr_text.find("cannot read"), std::string::npos) << r.stderr_text;
}

// What is not a regular file is refused before anything waits on it or reads without end.
// (timeout stands guard: a wait that comes back ends the test with 124, not never.)
TEST_F(ProgramTest, PipesAndDevicesInPlaceOfImageFilesAreRefusedAtOnce) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> plant;
        const char* message;
    } cases[] = {
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a named pipe"},
        {"a link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "is a character device"},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "is a directory"},
    };
    for (const auto& c : cases) {
        const fs::path image = dir / "image";
        fs::create_directories(image);
        WriteImageDir(image, MakeImage());
        fs::remove(image / "introdata.bin");
        c.plant(image / "introdata.bin");
        const auto r = Run({"--image=" + image.string()}, {"timeout", "20"});
        EXPECT_EQ(r.exit_code, 66) << c.what << ": " << r.stderr_text;
        EXPECT_NE(r.stderr_text.find("introdata.bin: " + std::string(c.message)), std::string::npos) << c.what << ": " << r.stderr_text;
        fs::remove_all(image);
    }
}

// Output options never remove or replace what they did not make: a device stays a device,
// a pipe nobody reads is not waited on, and a file stays as it was when the write fails.
TEST_F(ProgramTest, FailedOutputsLeaveWhatStoodAtTheirPaths) {
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::ofstream(dir / "old.bin") << "an older screen";
    // At 3 s the picture is up: its 64,000 bytes pass the file-size limit, the messages do not.
    const auto r = Run({"--max-ms=3000", "--screenshot=/dev/full", "--dump-screen=/dev/full",
                        "--dump-state=" + (dir / "pipe").string(), "--dump-screen=" + (dir / "old.bin").string()},
                       {"timeout", "20"}, 4096);
    EXPECT_EQ(r.exit_code, 74) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("/dev/full"), std::string::npos) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("nobody reads"), std::string::npos) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("old.bin"), std::string::npos) << r.stderr_text;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
    EXPECT_EQ(read_file(dir / "old.bin"), "an older screen");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 2u);  // pipe and old.bin: no leftovers (standard error goes elsewhere)
}

TEST_F(ProgramTest, AnImageFromFilesPlaysAndLeavesItsEndScreen) {
    WriteImageDir(dir, MakeImage());
    const auto r = Run({"--image=" + dir.string(), "--keys=ab1{F1}{Up}{wait:500}{KP-}"});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    ASSERT_EQ(r.screen.size(), 4000u);
    for (std::size_t i = 0; i < 4000; ++i) ASSERT_EQ(r.screen[i], i % 2 ? 0x1F : 'E') << i;
    EXPECT_EQ(r.state["ended_by"].str, "exit");
    EXPECT_EQ(r.state["cursor"]["col"].as_int(), 1);
    EXPECT_EQ(r.state["cursor"]["row"].as_int(), 24);
}

TEST_F(ProgramTest, TheBuiltInImagePlaysUntilEsc) {
    const auto r = Run({"--keys={wait:3000}{Esc}"});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.state["video_mode"].as_int(), 3);
    EXPECT_EQ(r.state["cursor"]["row"].as_int(), 24);
}

TEST_F(ProgramTest, WithoutAKeyTheShowRunsOn) {
    const auto r = Run({"--max-ms=5000"});
    EXPECT_EQ(r.exit_code, 124) << r.stderr_text;
}

} // namespace
} // namespace vgaintro::test
