// The video encoder checked from outside: ffprobe reads back codec, size, pixel format,
// frame count and rate; ffmpeg decodes single frames to compare colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "record/encoder.hpp"
#include "testsupport/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using record::Format;

// The output size for every encoder here is 4:3 and even in both directions, as 4:2:0 requires;
// rgb_at assumes decoded frames have this width.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The tools are looked for only at these fixed paths, so the format tests skip, rather than fail,
// when either is absent.
bool have_tools() { return fs::exists("/usr/bin/ffprobe") && fs::exists("/usr/bin/ffmpeg"); }

// Returns everything the command printed on standard output; if popen fails the result is empty,
// so callers see missing fields or a short frame instead of an exception. The exit status from
// pclose is not looked at.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

std::map<std::string, std::string> probe(const fs::path& file) {
    // noprint_wrappers gives one "key=value" per line; -count_frames makes ffprobe decode the
    // stream, so nb_read_frames is the counted number of frames.
    const std::string out = run("/usr/bin/ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=codec_name,width,height,pix_fmt,avg_frame_rate,nb_read_frames "
                                "-of default=noprint_wrappers=1 '" + file.string() + "'");
    std::map<std::string, std::string> fields;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        // Splits at the first '=', so a value may itself contain '='. A key ffprobe did not print
        // later reads as an empty string through operator[].
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

// "125875/1796" gives about 70.086. With no slash or a zero denominator the result is 0, which
// fails the rate check instead of dividing by zero.
double rate_of(const std::string& fraction) {
    const auto slash = fraction.find('/');
    if (slash == std::string::npos) return 0;
    const double den = std::atof(fraction.c_str() + slash + 1);
    return den == 0 ? 0 : std::atof(fraction.substr(0, slash).c_str()) / den;
}

// Frame n of file as RGB24 bytes, kWidth x kHeight.
std::vector<unsigned char> decode_frame(const fs::path& file, int n) {
    // The select filter keeps only the frame whose index equals n (the comma is escaped for the
    // filter graph), and -frames:v 1 stops after it. A good decode gives 640*480*3 = 921600 bytes.
    const std::string out = run("/usr/bin/ffmpeg -nostdin -v error -i '" + file.string() + "' -vf 'select=eq(n\\," +
                                std::to_string(n) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    return {out.begin(), out.end()};
}

std::uint32_t rgb_at(const std::vector<unsigned char>& frame, int x, int y) {
    // Packed RGB24 offset: (320, 240) gives (240*640+320)*3 = 461760. There is no bounds check, so
    // callers assert the frame size first.
    const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 3;
    return static_cast<std::uint32_t>(frame[at]) << 16 | static_cast<std::uint32_t>(frame[at + 1]) << 8 | frame[at + 2];
}

// Each channel within tolerance: the codecs are lossy and 4:2:0 halves the colour.
::testing::AssertionResult close_colour(std::uint32_t got, std::uint32_t want, int tolerance = 12) {
    // Red, green and blue are compared in turn; the first channel that is off by more than
    // tolerance fails with both colours in hex.
    for (int shift : {16, 8, 0}) {
        const int g = static_cast<int>(got >> shift & 0xFF), w = static_cast<int>(want >> shift & 0xFF);
        if (std::abs(g - w) > tolerance) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "got %06X, want %06X", got, want);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

struct Canvas {
    int width, height;
    std::vector<std::uint32_t> pixels;
    Canvas(int w, int h, std::uint32_t colour) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, colour) {}
    // The Picture points into pixels, so the canvas must outlive the add that reads it.
    record::Picture picture() const { return {width, height, pixels.data()}; }
};

constexpr std::uint32_t kTextColour = 0x2080C0;  // frames 0..9, 720x400 text mode
constexpr std::uint32_t kLeft = 0xE02020;        // frames 10..19, 320x400: left half
constexpr std::uint32_t kRight = 0x20C040;       //                          right half

// 20 frames: ten solid 720x400, then ten 320x400 split into two colours at x = 160.
void encode_sample(const fs::path& file, Format format) {
    auto enc = record::make_video(file.string(), format, kWidth, kHeight);
    const Canvas text(720, 400, kTextColour);
    Canvas graphics(320, 400, kLeft);
    // Overwrites the right half, so the two colours meet at x = 160, the middle of 320.
    for (int y = 0; y < 400; ++y)
        for (int x = 160; x < 320; ++x) graphics.pixels[static_cast<std::size_t>(y) * 320 + x] = kRight;
    for (int k = 0; k < 10; ++k) enc->add(text.picture());
    for (int k = 0; k < 10; ++k) enc->add(graphics.picture());
    // Drains the encoder and completes the file; as the test below shows, nothing appears at the
    // name without it.
    enc->finish();
}

struct Case {
    Format format;
    const char* file;
    const char* codec;
};

class VideoFormats : public ::testing::TestWithParam<Case> {};

TEST_P(VideoFormats, WritesEveryFrameAtTheVgaRateScaledToTheWholePicture) {
    if (!have_tools()) GTEST_SKIP() << "ffprobe or ffmpeg is missing; nothing to read the video back with";
    testsupport::TempDir dir;
    const fs::path file = dir / GetParam().file;
    encode_sample(file, GetParam().format);

    auto f = probe(file);
    EXPECT_EQ(f["codec_name"], GetParam().codec);
    EXPECT_EQ(f["width"], std::to_string(kWidth));
    EXPECT_EQ(f["height"], std::to_string(kHeight));
    EXPECT_EQ(f["pix_fmt"], "yuv420p");
    EXPECT_EQ(f["nb_read_frames"], "20");
    // Every format must report 125875/1796 frames per second (about 70.09); 0.01 allows for
    // rounding in the reported fraction.
    EXPECT_NEAR(rate_of(f["avg_frame_rate"]), 125875.0 / 1796.0, 0.01) << f["avg_frame_rate"];

    // Frame 5 lies in the text run. The corners and the centre all being the text colour shows
    // that 720x400 was stretched over the whole 640x480.
    const auto text = decode_frame(file, 5);
    ASSERT_EQ(text.size(), static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (auto [x, y] : {std::pair{0, 0}, {320, 240}, {kWidth - 1, kHeight - 1}})
        EXPECT_TRUE(close_colour(rgb_at(text, x, y), kTextColour)) << x << "," << y;

    // 320x400 fills the whole 4:3 picture as well: no bars, the split in the middle.
    const auto graphics = decode_frame(file, 15);
    ASSERT_EQ(graphics.size(), static_cast<std::size_t>(kWidth) * kHeight * 3);
    // Rows near the top, middle and bottom. The columns 8 pixels either side of x = 320 stay clear
    // of the blended edge, and those 4 or 5 pixels from the borders would catch bars.
    for (int y : {4, 240, kHeight - 5}) {
        EXPECT_TRUE(close_colour(rgb_at(graphics, 4, y), kLeft)) << "left, row " << y;
        EXPECT_TRUE(close_colour(rgb_at(graphics, kWidth / 2 - 8, y), kLeft)) << "left of the middle, row " << y;
        EXPECT_TRUE(close_colour(rgb_at(graphics, kWidth / 2 + 8, y), kRight)) << "right of the middle, row " << y;
        EXPECT_TRUE(close_colour(rgb_at(graphics, kWidth - 5, y), kRight)) << "right, row " << y;
    }

    // Only the finished file is left in the directory.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{GetParam().file});
}

// The name generator labels the instances Mp4 and WebM in test output.
INSTANTIATE_TEST_SUITE_P(Record, VideoFormats,
                         ::testing::Values(Case{Format::Mp4, "run.mp4", "h264"}, Case{Format::WebM, "run.webm", "vp9"}),
                         [](const auto& info) { return info.param.format == Format::Mp4 ? "Mp4" : "WebM"; });

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The whole file as bytes; a missing file gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(VideoFile, ReplacesAnOldFileOnlyWhenFinishedAndLeavesItWhenAbandoned) {
    testsupport::TempDir dir;
    const fs::path file = dir / "run.mp4";
    { std::ofstream(file) << "older recording"; }
    const Canvas picture(320, 400, 0x123456);
    {
        auto enc = record::make_video(file.string(), Format::Mp4, kWidth, kHeight);
        for (int k = 0; k < 3; ++k) enc->add(picture.picture());
        // While frames are still being added, the old content at the name is untouched.
        EXPECT_EQ(read_all(file), "older recording");
    }
    // Destroyed without finish: the old file stands and the temporary is gone.
    EXPECT_EQ(read_all(file), "older recording");
    // The directory holds exactly one entry: the old file, with no temporary left by the abandoned
    // encoder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    auto enc = record::make_video(file.string(), Format::Mp4, kWidth, kHeight);
    enc->add(picture.picture());
    enc->finish();
    // After finish, the name holds the new video, still as the only entry.
    EXPECT_NE(read_all(file), "older recording");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(VideoFile, FailuresAreErrorsNamingThePath) {
    testsupport::TempDir dir;
    const std::string missing = (dir / "no-such-dir" / "run.webm").string();
    try {
        auto enc = record::make_video(missing, Format::WebM, kWidth, kHeight);
        enc->add(Canvas(720, 400, 0).picture());
        enc->finish();
        FAIL() << "a file in a missing directory was written";
    } catch (const record::Error& e) {
        // rfind with position 0 returns 0 only when the message begins with the path followed by
        // ": ".
        EXPECT_EQ(e.message.rfind(missing + ": ", 0), 0u) << e.message;
    }

    const std::string path = (dir / "run.mp4").string();
    EXPECT_THROW(record::make_video(path, Format::Mp4, 641, 480), record::Error);  // 4:2:0 needs even sizes
    // Gif is refused, because only Mp4 and WebM are video formats here.
    EXPECT_THROW(record::make_video(path, Format::Gif, kWidth, kHeight), record::Error);

    auto enc = record::make_video(path, Format::Mp4, kWidth, kHeight);
    // A null pixel pointer is refused even with a valid size.
    EXPECT_THROW(enc->add(record::Picture{720, 400, nullptr}), record::Error);
    // Destroying the failed encoder removes its temporary; the calls that threw above left nothing
    // either, so the directory must be empty.
    enc.reset();
    EXPECT_TRUE(fs::is_empty(dir.path));
}

} // namespace
