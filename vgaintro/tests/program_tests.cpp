// The vgaintro executable, run headless: built-in image, --image, refused images.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "vgaintro/tests/bad_images.hpp"

namespace vgaintro::test {
namespace {

namespace fs = std::filesystem;

// Outcome of one run. exit_code is the program's exit status, or -1 when the shell status shows it
// did not exit normally. err holds everything it wrote to standard error.
struct Result {
    int exit_code;
    std::string err;
};

// Looks for the program under the root named by VOK_BUILD_DIR, or under the current directory when
// that variable is unset; either way the path is <root>/vgaintro/vgaintro.
fs::path Executable() {
    const char* dir = std::getenv("VOK_BUILD_DIR");
    return fs::path(dir ? dir : ".") / "vgaintro" / "vgaintro";
}

// Reads the whole file in binary mode so no byte is translated. A file that cannot be opened
// yields an empty string.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test its own scratch directory, made fresh in SetUp and deleted in TearDown, and runs
// the program with its standard error captured inside it.
struct ProgramTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id and the test name keep concurrent runs and different tests apart.
        // remove_all first clears anything an earlier, interrupted run left under the same name.
        dir = fs::temp_directory_path() /
              ("vgaintro_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // prefix goes in front of the program in a shell line ("timeout 20 ", "ulimit -f 1; ").
    Result Run(const std::string& args, const std::string& prefix = "") {
        // Standard error goes to a file inside the scratch directory, so that file is one of the
        // entries FailedOutputsLeaveWhatStoodAtTheirPaths counts.
        const fs::path err = dir / "stderr.txt";
        // Only the program path and the stderr path are quoted here. args is pasted as it stands,
        // so each caller quotes its own values.
        const std::string cmd =
            prefix + "'" + Executable().string() + "' --headless " + args + " 2>'" + err.string() + "'";
        // std::system returns a wait status, not the exit code. A run ended by a signal is
        // reported as -1 below.
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(err)};
    }
};

// Every spoiled image must give exit code 65, exactly one line of message after the program's
// prefix, and no screenshot file, so the refusal comes before the first frame is drawn.
TEST_F(ProgramTest, EveryBadImageIsRefusedBeforeAnythingIsShown) {
    for (const BadImage& bad : BadImages()) {
        ImageBlocks im = MakeImage();
        bad.spoil(im);
        const fs::path image = dir / "image";
        // The image directory is made and removed on every pass, so no file of one bad image is
        // seen by the next.
        fs::create_directories(image);
        WriteImageDir(image, im);
        const fs::path shot = dir / "shot.png";
        const Result r = Run("--image='" + image.string() + "' --screenshot='" + shot.string() + "'");
        EXPECT_EQ(r.exit_code, 65) << bad.name;
        std::string expected = bad.message;
        // For the wrong-sized font and picture, the program names the size of the file it found,
        // so the expected text differs from the message check_image gives.
        if (bad.name == "short font") expected = "font.bin size in bytes = 63999 breaks the limit: exactly 64000";
        if (bad.name == "long picture") expected = "picture.bin size in bytes = 64785 breaks the limit: exactly 64784";
        EXPECT_EQ(r.err, "vgaintro: data image refused: " + expected + "\n") << bad.name;
        EXPECT_FALSE(fs::exists(shot)) << bad.name;
        fs::remove_all(image);
    }
}

TEST_F(ProgramTest, AMissingImageDirectoryIsRefused) {
    // A directory that does not exist gives 66 and a message containing "cannot read".
    const Result r = Run("--image='" + (dir / "nothing").string() + "'");
    EXPECT_EQ(r.exit_code, 66);
    EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
}

// What is not a regular file is refused before anything waits on it or reads without end.
// (timeout stands guard: a wait that comes back ends the test with 124, not never.)
TEST_F(ProgramTest, PipesAndDevicesInPlaceOfImageFilesAreRefusedAtOnce) {
    // Each case plants a different non-regular entry where introdata.bin belongs: a FIFO nobody
    // writes to, a symbolic link that resolves to the character device /dev/zero, and a directory.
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
        // A full valid image is written first and only introdata.bin is replaced, so the planted
        // entry is the only thing wrong.
        WriteImageDir(image, MakeImage());
        fs::remove(image / "introdata.bin");
        c.plant(image / "introdata.bin");
        const Result r = Run("--image='" + image.string() + "'", "timeout 20 ");
        EXPECT_EQ(r.exit_code, 66) << c.what << ": " << r.err;
        // The message must name the file followed by the kind of entry it found, as the case gives
        // it.
        EXPECT_NE(r.err.find("introdata.bin: " + std::string(c.message)), std::string::npos) << c.what << ": " << r.err;
        fs::remove_all(image);
    }
}

// Output options never remove or replace what they did not make: a device stays a device,
// a pipe nobody reads is not waited on, and a file stays as it was when the write fails.
TEST_F(ProgramTest, FailedOutputsLeaveWhatStoodAtTheirPaths) {
    // A FIFO with no reader and a file with known content stand at two of the output paths.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::ofstream(dir / "old.bin") << "an older screen";
    // At 3 s the picture is up: its 64,000 bytes pass the file-size limit, the messages do not.
    const Result r = Run("--max-ms=3000 --screenshot=/dev/full --dump-screen=/dev/full --dump-state='" +
                             (dir / "pipe").string() + "' --dump-screen='" + (dir / "old.bin").string() + "'",
                         "ulimit -f 8; timeout 20 ");
    // ulimit -f and timeout 20 apply to the whole shell line. --dump-screen is given twice, once
    // for /dev/full and once for old.bin. All failing outputs are reported in one run, and that
    // run ends with 74.
    EXPECT_EQ(r.exit_code, 74) << r.err;
    EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nobody reads"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("old.bin"), std::string::npos) << r.err;
    // After the failures, /dev/full must still be a character device, the FIFO a FIFO, and old.bin
    // must hold its first contents.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
    EXPECT_EQ(ReadText(dir / "old.bin"), "an older screen");
    // Counting the entries shows that no temporary or partial file was left beside the outputs.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 3u);  // pipe, old.bin and the captured standard error: no leftovers
}

// The image is written straight into the scratch directory. Of the keys given, only keypad minus
// ends the show (show_tests checks the hook), so the letters, digit, F1, Up and the wait all pass
// first.
TEST_F(ProgramTest, AnImageFromFilesPlaysAndLeavesItsEndScreen) {
    WriteImageDir(dir, MakeImage());
    const fs::path screen = dir / "screen.bin", state = dir / "state.json";
    const Result r = Run("--image='" + dir.string() + "' '--keys=ab1{F1}{Up}{wait:500}{KP-}' --dump-screen='" +
                         screen.string() + "' --dump-state='" + state.string() + "'");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string text = ReadText(screen);
    // The screen dump is the 80 by 25 text screen as 4000 bytes of character and attribute pairs:
    // MakeImage's end screen of 'E' on 1Fh.
    ASSERT_EQ(text.size(), 4000u);
    for (std::size_t i = 0; i < 4000; ++i) ASSERT_EQ(static_cast<std::uint8_t>(text[i]), i % 2 ? 0x1F : 'E') << i;
    const std::string json = ReadText(state);
    EXPECT_NE(json.find("\"ended_by\": \"exit\""), std::string::npos) << json;
    // The dump gives column 1, row 24. After the same end screen, show_tests checks the cursor in
    // the BIOS data area at column 0, row 23.
    EXPECT_NE(json.find("\"cursor\": {\"col\": 1, \"row\": 24"), std::string::npos) << json;
}

TEST_F(ProgramTest, TheBuiltInImagePlaysUntilEsc) {
    const fs::path state = dir / "state.json";
    // With no --image the built-in image plays; after waiting 3000 ms, Esc ends it.
    const Result r = Run("'--keys={wait:3000}{Esc}' --dump-state='" + state.string() + "'");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string json = ReadText(state);
    // Video mode 3 in the state dump shows the text mode is back after the show.
    EXPECT_NE(json.find("\"video_mode\": 3"), std::string::npos) << json;
    EXPECT_NE(json.find("\"row\": 24"), std::string::npos) << json;
}

TEST_F(ProgramTest, WithoutAKeyTheShowRunsOn) {
    // Without a key the show never ends by itself. --max-ms stops it at 5000 ms, and the program
    // then exits with 124, not 0.
    const Result r = Run("--max-ms=5000");
    EXPECT_EQ(r.exit_code, 124) << r.err;
}

} // namespace
} // namespace vgaintro::test
