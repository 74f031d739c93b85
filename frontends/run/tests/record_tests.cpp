// Whole runs recorded: what ffprobe finds in the files, frames compared with screenshots,
// the time of a GIF, refusals before the run and a recording that fails during it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "frontends/run/recorder.hpp"
#include "testsupport/files.hpp"
#include "testsupport/headless_run.hpp"
#include "testsupport/temp_dir.hpp"

namespace frontends {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

constexpr double kFrameSeconds = 1796.0 / 125875.0;

bool have(const char* tool) { return fs::exists(std::string("/usr/bin/") + tool); }

std::string shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// codec,width,height,frames counted by decoding,average rate
std::string probe(const fs::path& file) {
    return shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                 "stream=codec_name,width,height,nb_read_frames,avg_frame_rate -of csv=p=0 '" +
                 file.string() + "'");
}

double rate_of(const std::string& fraction) {
    const auto slash = fraction.find('/');
    return slash == std::string::npos ? std::stod(fraction)
                                      : std::stod(fraction.substr(0, slash)) / std::stod(fraction.substr(slash + 1));
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (const char c : s) {
        if (c == sep) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// Frame index (0-based) of a file as 24-bit RGB, decoded by ffmpeg.
std::string frame_rgb(const fs::path& file, long index) {
    return shell("ffmpeg -v error -i '" + file.string() + "' -vf 'select=eq(n\\," + std::to_string(index) +
                 ")' -fps_mode passthrough -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
}

// A screenshot as the lossless recordings hold it: 720x400, mode 13h doubled and centred.
std::string screenshot_as_recorded(const fs::path& png) {
    const std::string rgb = shell("ffmpeg -v error -i '" + png.string() + "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    pc::Image raw;
    raw.height = 400;
    raw.width = static_cast<int>(rgb.size() / 3 / 400);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        raw.pixels.push_back(static_cast<std::uint32_t>(static_cast<unsigned char>(rgb[i])) << 16 |
                             static_cast<std::uint32_t>(static_cast<unsigned char>(rgb[i + 1])) << 8 |
                             static_cast<unsigned char>(rgb[i + 2]));
    pc::Image out;
    compose_lossless(raw, 0, out);
    std::string bytes;
    for (const std::uint32_t p : out.pixels) {
        bytes += static_cast<char>(p >> 16);
        bytes += static_cast<char>(p >> 8);
        bytes += static_cast<char>(p);
    }
    return bytes;
}

// Columns 40..679 of a 720x400 RGB picture: the screen itself, without the border that
// surrounds mode 13h.
std::string middle(const std::string& rgb) {
    std::string out;
    for (std::size_t y = 0; y < 400 && (y + 1) * 720 * 3 <= rgb.size(); ++y) out += rgb.substr((y * 720 + 40) * 3, 640 * 3);
    return out;
}

TEST(Record, EveryRetraceIsAFrameOfEveryFormat) {
    if (!have("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    TempDir dir;
    testsupport::HeadlessRun run{testsupport::program("vgaintro"), dir.path};
    run.keys = "{wait:2500}{Esc}";
    run.args = {"--record=" + (dir / "intro.apng").string(), "--record=" + (dir / "intro.mp4").string(),
                "--record=" + (dir / "intro.webm").string(), "--record-size=640x480"};
    const auto r = testsupport::run_headless(run);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const long frames = r.state["frames"].as_int();
    const struct {
        const char* file;
        const char* codec;
        const char* size;
    } cases[] = {{"intro.apng", "apng", "720,400"}, {"intro.mp4", "h264", "640,480"}, {"intro.webm", "vp9", "640,480"}};
    for (const auto& c : cases) {
        const auto fields = split(probe(dir / c.file), ',');
        ASSERT_EQ(fields.size(), 5u) << c.file;
        EXPECT_EQ(fields[0], c.codec) << c.file;
        EXPECT_EQ(fields[1] + "," + fields[2], c.size) << c.file;
        EXPECT_NEAR(rate_of(fields[3]), 70.086, 0.01) << c.file << " " << fields[3];
        EXPECT_EQ(std::stol(fields[4]), frames) << c.file;
    }
}

// The frame of a recording and a screenshot of the same moment show the same pixels: the
// DOS screen fading, the entry slide with its split, the scroller, the tile erase.
TEST(Record, FramesAreTheScreenshotsOfTheirMoments) {
    if (!have("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir dir;
    const long moments_ms[] = {300, 1900, 3500, 5400};  // the DOS screen, the slide, the show, the erase
    testsupport::HeadlessRun run{testsupport::program("vgaintro"), dir.path};
    run.keys = "{wait:4500}{Esc}";
    run.args = {"--record=" + (dir / "intro.png").string()};
    for (const long ms : moments_ms) {
        run.args.push_back("--screenshot=" + (dir / (std::to_string(ms) + ".png")).string() + "@" + std::to_string(ms));
        run.args.push_back("--dump-state=" + (dir / (std::to_string(ms) + ".json")).string() + "@" + std::to_string(ms));
    }
    const auto r = testsupport::run_headless(run);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    for (const long ms : moments_ms) {
        // The screenshot shows what the next retrace sends: frame k of the file, k the
        // retraces before the moment.
        const long k = testsupport::read_state(dir / (std::to_string(ms) + ".json"))["frames"].as_int();
        const std::string expected = screenshot_as_recorded(dir / (std::to_string(ms) + ".png"));
        const std::string got = frame_rgb(dir / "intro.png", k);
        ASSERT_EQ(got.size(), expected.size()) << ms << " ms";
        EXPECT_TRUE(middle(got) == middle(expected)) << ms << " ms, frame " << k;
    }
}

TEST(Record, AGifOfTheFormKeepsTheRunsTime) {
    if (!have("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    TempDir dir;
    testsupport::HeadlessRun run{testsupport::program("vokapp"), dir.path};
    run.keys = "x{wait:500}night owl{Tab}{Tab}19{wait:300}{Ctrl-Break}";
    run.args = {"--record=" + (dir / "form.gif").string()};
    const auto r = testsupport::run_headless(run);
    ASSERT_EQ(r.exit_code, 255) << r.stderr_text;
    const double seconds = std::stod(shell("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                           (dir / "form.gif").string() + "'"));
    EXPECT_NEAR(seconds, static_cast<double>(r.state["frames"].as_int()) * kFrameSeconds, 0.020);
    EXPECT_EQ(split(probe(dir / "form.gif"), ',')[0], "gif");
}

TEST(Record, BadRecordingsAreRefusedBeforeTheRun) {
    TempDir dir;
    const struct {
        std::string arg;
        const char* message;
    } cases[] = {
        {"--record=" + (dir / "intro.avi").string(), "the extension names no format"},
        {"--record=" + (dir / "none" / "intro.mp4").string(), "no directory"},
        {"--record-size=640x400", "no 4:3 size"},
        {"--record-size=12x9", "no 4:3 size"},
    };
    for (const auto& c : cases) {
        testsupport::HeadlessRun run{testsupport::program("vgaintro"), dir.path};
        run.args = {c.arg, "--max-ms=100"};
        const auto r = testsupport::run_headless(run);
        EXPECT_EQ(r.exit_code, 64) << c.arg;
        EXPECT_NE(r.stderr_text.find(c.message), std::string::npos) << c.arg << ": " << r.stderr_text;
    }
}

// A full disk stops the recording with a message; the program runs to its own end.
TEST(Record, AFailingRecordingDoesNotEndTheRun) {
    TempDir dir;
    testsupport::HeadlessRun run{testsupport::program("vgaintro"), dir.path};
    run.keys = "{wait:1500}{Esc}";
    run.args = {"--record=" + (dir / "intro.gif").string()};
    run.file_size_limit = 100'000;
    const auto r = testsupport::run_headless(run);
    EXPECT_EQ(r.exit_code, 74) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("recording " + (dir / "intro.gif").string() + " stopped"), std::string::npos)
        << r.stderr_text;
    EXPECT_FALSE(fs::exists(dir / "intro.gif"));
}

} // namespace
} // namespace frontends
