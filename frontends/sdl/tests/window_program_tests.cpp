// The programs in a window under a private X server: keys typed with xdotool, pictures
// compared with headless runs of the same keys. Skipped where no X server can start or
// the programs are not built.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "frontends/sdl/scaling.hpp"
#include "xsession.hpp"

namespace {

using xtest::Picture;
namespace fs = std::filesystem;

std::unique_ptr<xtest::XSession> session;

class WindowPrograms : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session = std::make_unique<xtest::XSession>(); }
    static void TearDownTestSuite() { session.reset(); }

    void SetUp() override {
        if (!session->available()) GTEST_SKIP() << "no X server: " << session->why_not();
        dir_ = xtest::make_temp_dir();
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_);
    }

    std::string program(const std::string& name) {
        const std::string path = xtest::find_program(name);
        return path;
    }

    // Starts the program in a window and waits for the window; focuses it.
    std::unique_ptr<xtest::Process> start(const std::string& path, const std::string& title, unsigned long& window,
                                          const std::vector<std::string>& env = {}) {
        auto p = std::make_unique<xtest::Process>(std::vector<std::string>{path, "--frontend=sdl"}, dir_,
                                                  session->name(), env);
        window = session->find_window(title, 10000);
        if (window) session->focus(window);
        return p;
    }

    // The screenshot files that Ctrl+F5 wrote: the picture and the window.
    std::pair<std::optional<Picture>, std::optional<Picture>> screenshots(const std::string& title) {
        std::optional<Picture> raw, window;
        for (int i = 0; i < 50 && (!raw || !window); ++i) {
            xtest::sleep_ms(100);
            for (const auto& e : fs::directory_iterator(dir_)) {
                const std::string name = e.path().filename().string();
                if (name.rfind(title + "-", 0) != 0 || e.path().extension() != ".png") continue;
                if (name.find("-window.png") != std::string::npos) window = xtest::read_png(e.path().string());
                else raw = xtest::read_png(e.path().string());
            }
        }
        return {raw, window};
    }

    std::string dir_;
};

// The mean colour of the picture over a rectangle in fractional pixel coordinates, each
// pixel weighted by how much of it the rectangle covers.
std::array<double, 3> mean_area(const Picture& p, double x0, double y0, double x1, double y1) {
    std::array<double, 3> sum{};
    double total = 0;
    for (int y = static_cast<int>(y0); y < static_cast<int>(std::ceil(y1)); ++y) {
        const double wy = std::min(y1, y + 1.0) - std::max(y0, static_cast<double>(y));
        for (int x = static_cast<int>(x0); x < static_cast<int>(std::ceil(x1)); ++x) {
            const double w = wy * (std::min(x1, x + 1.0) - std::max(x0, static_cast<double>(x)));
            const std::uint32_t c = p.pixels[static_cast<std::size_t>(y) * p.width + x];
            sum[0] += w * ((c >> 16) & 0xFF);
            sum[1] += w * ((c >> 8) & 0xFF);
            sum[2] += w * (c & 0xFF);
            total += w;
        }
    }
    for (auto& v : sum) v /= std::max(total, 1e-9);
    return sum;
}

// Compares the window capture with the picture as the 4:3 default scaling places it:
// block by block, the mean colour of the middle of each block, the same area of both.
// Returns the number of blocks that differ by more than tolerance in some channel.
int differing_blocks(const Picture& capture, const Picture& picture, int cols, int rows, double tolerance) {
    const auto plan = frontends::sdl::plan_scale(frontends::sdl::ScaleMode::Aspect, picture.width, picture.height,
                                                 capture.width, capture.height);
    const auto& r = plan.picture;
    const double sx = static_cast<double>(picture.width) / r.w;
    const double sy = static_cast<double>(picture.height) / r.h;
    int differing = 0;
    double worst = 0;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            const int cx0 = static_cast<int>(std::ceil(r.w * (i + 0.2) / cols));
            const int cx1 = static_cast<int>(std::floor(r.w * (i + 0.8) / cols));
            const int cy0 = static_cast<int>(std::ceil(r.h * (j + 0.2) / rows));
            const int cy1 = static_cast<int>(std::floor(r.h * (j + 0.8) / rows));
            const auto a = mean_area(picture, cx0 * sx, cy0 * sy, cx1 * sx, cy1 * sy);
            const auto b = mean_area(capture, r.x + cx0, r.y + cy0, r.x + cx1, r.y + cy1);
            double d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a[c] - b[c]));
            worst = std::max(worst, d);
            if (d > tolerance) ++differing;
        }
    }
    std::printf("blocks: %d of %d differ by more than %.0f, worst %.1f\n", differing, cols * rows, tolerance, worst);
    return differing;
}

// The bounding box of the pixels in which two pictures of one size differ.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};
Box difference(const Picture& a, const Picture& b) {
    Box box;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * a.width + x;
            if (a.pixels[i] == b.pixels[i]) continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

TEST_F(WindowPrograms, IntroEndsOnKeypadMinusNotOnMainRowMinusAndShowsItsPictureAt4By3) {
    const std::string intro = program("vgaintro");
    if (intro.empty()) GTEST_SKIP() << "vgaintro is not built yet";
    unsigned long window = 0;
    auto run = start(intro, "vgaintro", window);
    ASSERT_NE(window, 0u) << "no window; stderr: " << run->stderr_text();
    xtest::sleep_ms(3000);
    ASSERT_TRUE(session->keys("minus"));
    xtest::sleep_ms(1500);
    EXPECT_TRUE(run->running()) << "the main-row minus ended the intro";

    // Paused, the window holds one frame: the window, its screenshot and the picture agree.
    ASSERT_TRUE(session->keys("alt+Pause"));
    xtest::sleep_ms(400);
    ASSERT_TRUE(session->keys("ctrl+F5"));
    const auto [raw, shot] = screenshots("vgaintro");
    ASSERT_TRUE(raw && shot) << run->stderr_text();
    EXPECT_EQ(raw->width, 320);
    EXPECT_EQ(raw->height, 200);
    const auto capture = session->capture(window);
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->width, shot->width);
    EXPECT_EQ(capture->height, shot->height);
    EXPECT_TRUE(difference(*capture, *shot).empty());
    EXPECT_EQ(differing_blocks(*capture, *raw, 32, 20, 8.0), 0);
    // A 4:3 picture: the default window is itself 4:3 and the picture fills it.
    EXPECT_NEAR(static_cast<double>(capture->width) / capture->height, 4.0 / 3.0, 0.01);

    ASSERT_TRUE(session->keys("alt+Pause"));
    xtest::sleep_ms(300);
    ASSERT_TRUE(session->keys("KP_Subtract"));
    // As on DOS, the end screen stays, the prompt below it, until a key; the title says so.
    const unsigned long ended = session->find_window("vgaintro - ended", 30000);
    ASSERT_NE(ended, 0u) << run->stderr_text();
    xtest::sleep_ms(500);
    EXPECT_TRUE(run->running());
    session->focus(ended);
    ASSERT_TRUE(session->keys("space"));
    EXPECT_EQ(run->wait(5000), std::optional<int>(0)) << run->stderr_text();
}

TEST_F(WindowPrograms, WithExitAtEndTheWindowClosesWhenTheProgramEnds) {
    const std::string intro = program("vgaintro");
    if (intro.empty()) GTEST_SKIP() << "vgaintro is not built yet";
    xtest::Process run({intro, "--frontend=sdl", "--exit-at-end", "--keys={wait:3000}{Esc}"}, dir_, session->name());
    EXPECT_EQ(run.wait(30000), std::optional<int>(0)) << run.stderr_text();
}

TEST_F(WindowPrograms, ClosingTheIntroWindowEndsItAtOnceWithExitZero) {
    const std::string intro = program("vgaintro");
    if (intro.empty()) GTEST_SKIP() << "vgaintro is not built yet";
    unsigned long window = 0;
    auto run = start(intro, "vgaintro", window);
    ASSERT_NE(window, 0u) << run->stderr_text();
    xtest::sleep_ms(1500);
    session->close(window);
    EXPECT_EQ(run->wait(2000), std::optional<int>(0)) << run->stderr_text();
}

// Ctrl+Shift+F5 starts a recording of the window's run and stops it again: a playable MP4.
TEST_F(WindowPrograms, CtrlShiftF5RecordsAVideo) {
    const std::string intro = program("vgaintro");
    if (intro.empty()) GTEST_SKIP() << "vgaintro is not built yet";
    if (!fs::exists("/usr/bin/ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    unsigned long window = 0;
    auto run = start(intro, "vgaintro", window);
    ASSERT_NE(window, 0u) << run->stderr_text();
    xtest::sleep_ms(1000);
    ASSERT_TRUE(session->keys("ctrl+shift+F5"));
    EXPECT_NE(session->find_window("vgaintro (recording", 5000), 0u) << "the title does not say it records";
    xtest::sleep_ms(2000);
    ASSERT_TRUE(session->keys("ctrl+shift+F5"));
    xtest::sleep_ms(1500);
    session->close(window);
    // The process completes the file before it exits: slow under a sanitizer on a busy machine.
    EXPECT_EQ(run->wait(180000), std::optional<int>(0)) << run->stderr_text();
    std::string video;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().extension() == ".mp4") video = e.path().string();
    ASSERT_FALSE(video.empty()) << "no recording in " << dir_;
    const std::string probe = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                              "stream=codec_name,nb_read_frames -of csv=p=0 '" + video + "'";
    std::string out;
    if (FILE* p = ::popen(probe.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    ASSERT_EQ(out.rfind("h264,", 0), 0u) << out;
    EXPECT_GT(std::stol(out.substr(5)), 70) << out;  // about two seconds of frames
}

class WindowForm : public WindowPrograms {
protected:
    void check_form(const std::vector<std::string>& env);
};

// Types into the form in the window and compares the window with a headless run of the
// same keys; then closes the window.
void WindowForm::check_form(const std::vector<std::string>& env) {
    const std::string form = program("vokapp");
    if (form.empty()) GTEST_SKIP() << "vokapp is not built yet";
    // Any key leaves the logo; then a handle with a correction, the next field, back with
    // Shift-Tab, arrows.
    const std::string script = " {wait:1500}Zorro{Backspace}{Backspace}n{Tab}42{S-Tab}{Down}{Up}X";
    const std::string xkeys = "space";
    const std::string xkeys2 =
        "shift+z o r r o BackSpace BackSpace n Tab 4 2 shift+Tab Down Up shift+x";

    const std::string reference = dir_ + "/headless.png";
    {
        xtest::Process headless({form, "--headless", "--keys=" + script, "--screenshot=" + reference + "@12000",
                                 "--max-ms=12100"},
                                dir_, session->name());
        ASSERT_TRUE(headless.wait(30000)) << "the headless run did not end";
    }
    const auto expected = xtest::read_png(reference);
    ASSERT_TRUE(expected) << "no headless screenshot";
    fs::remove(reference);

    unsigned long window = 0;
    auto run = start(form, "vokapp", window, env);
    ASSERT_NE(window, 0u) << run->stderr_text();
    xtest::sleep_ms(3000);
    ASSERT_TRUE(session->keys(xkeys));
    xtest::sleep_ms(2500);
    ASSERT_TRUE(session->keys(xkeys2));
    xtest::sleep_ms(3000);
    ASSERT_TRUE(session->keys("ctrl+F5"));
    const auto [raw, shot] = screenshots("vokapp");
    ASSERT_TRUE(raw && shot) << run->stderr_text();
    ASSERT_EQ(raw->width, 720);
    ASSERT_EQ(raw->height, 400);
    // The same screen; only the cursor may be in the other half of its blink.
    const Box box = difference(*raw, *expected);
    EXPECT_TRUE(box.empty() || (box.x1 - box.x0 < 9 && box.y1 - box.y0 < 16 && box.x0 / 9 == box.x1 / 9 &&
                                box.y0 / 16 == box.y1 / 16))
        << "pictures differ in " << box.x0 << "," << box.y0 << " - " << box.x1 << "," << box.y1;
    const auto capture = session->capture(window);
    ASSERT_TRUE(capture);
    EXPECT_LE(differing_blocks(*capture, *expected, 80, 25, 8.0), 1);  // the cursor cell

    // Closing the window is Ctrl-Break: the exit procedure runs, exit code 255.
    session->close(window);
    EXPECT_EQ(run->wait(10000), std::optional<int>(255)) << run->stderr_text();
}

TEST_F(WindowForm, KeysDriveTheFormAsInAHeadlessRun) { check_form({}); }

// The form ends without a word on its own screen when the file cannot be made; a person who
// started it from a desktop learns why from a window with the note, which waits for a key.
TEST_F(WindowForm, AFileThatCannotBeWrittenIsToldInAWindow) {
    const std::string form = program("vokapp");
    if (form.empty()) GTEST_SKIP() << "vokapp is not built yet";
    fs::create_directory(dir_ + "/ABC.42");  // the name is taken
    std::string script = "x{wait:500}a1b2c3{Tab}{Tab}42";
    for (int i = 0; i < 42; ++i) script += "{Tab}";
    xtest::Process run({form, "--frontend=sdl", "--keys=" + script}, dir_, session->name());
    const unsigned long box = session->find_window("vokapp - error", 60000);
    ASSERT_NE(box, 0u) << "no message window; stderr: " << run.stderr_text();
    xtest::sleep_ms(1000);
    EXPECT_TRUE(run.running()) << "the program ended before the message was answered";
    const auto shown = session->capture(box);
    ASSERT_TRUE(shown);
    // The title bar is red, as the note screen draws it.
    const std::uint32_t top = shown->pixels[static_cast<std::size_t>(shown->width) * 2 + shown->width / 2];
    EXPECT_GT((top >> 16) & 0xFF, 0x80u) << std::hex << top;
    EXPECT_LT(top & 0xFF, 0x40u) << std::hex << top;
    session->focus(box);
    ASSERT_TRUE(session->keys("Return"));
    EXPECT_EQ(run.wait(10000), std::optional<int>(5)) << run.stderr_text();
    EXPECT_NE(run.stderr_text().find("vokapp: ABC.42 could not be written: access denied (run-time error 5)"),
              std::string::npos)
        << run.stderr_text();
}

// --start-at: the first 20 s go by unseen at full speed; the frame at 20 s is the headless one.
TEST_F(WindowPrograms, StartAtSkipsAheadToTheSameFrame) {
    const std::string intro = program("vgaintro");
    if (intro.empty()) GTEST_SKIP() << "vgaintro is not built yet";
    {
        xtest::Process headless({intro, "--headless", "--max-ms=20100", "--screenshot=" + dir_ + "/headless.png@20000"},
                                dir_, session->name());
        ASSERT_TRUE(headless.wait(30000));
    }
    xtest::Process run({intro, "--frontend=sdl", "--start-at=20000", "--max-ms=20300",
                        "--screenshot=" + dir_ + "/window.png@20000"},
                       dir_, session->name());
    EXPECT_EQ(run.wait(30000), std::optional<int>(124)) << run.stderr_text();
    const auto a = xtest::read_png(dir_ + "/headless.png");
    const auto b = xtest::read_png(dir_ + "/window.png");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(difference(*a, *b).empty());
}

// Characters beyond ASCII that code page 437 has reach the form by their code (typed as
// with Alt and the keypad): "Zoë Café" lands in the file as 5A 6F 89 20 43 61 66 82.
TEST_F(WindowForm, TypingBeyondAsciiReachesTheFormInCodePage437) {
    const std::string form = program("vokapp");
    if (form.empty()) GTEST_SKIP() << "vokapp is not built yet";
    xtest::Process run({form, "--frontend=sdl", "--exit-at-end"}, dir_, session->name());
    const unsigned long window = session->find_window("vokapp", 10000);
    ASSERT_NE(window, 0u) << run.stderr_text();
    session->focus(window);
    xtest::sleep_ms(2000);
    ASSERT_TRUE(session->keys("x"));
    xtest::sleep_ms(2500);
    // xdotool types a character that the keyboard map lacks through a spare key code.
    ASSERT_TRUE(session->keys("shift+z o ediaeresis space shift+c a f eacute Tab shift+a n n Tab 1 9"));
    std::string tabs;
    for (int i = 0; i < 41; ++i) tabs += " Tab";
    ASSERT_TRUE(session->keys(tabs));
    EXPECT_EQ(run.wait(30000), std::optional<int>(0)) << run.stderr_text();
    std::ifstream in(dir_ + "/ZOCAF.19", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(file.find("Zo\x89 Caf\x82\r\n"), std::string::npos) << file;
}

// The renderer path that a desktop with a GPU takes (here through a software GL).
// Under Xvfb the GPU path runs on Mesa's software GL, whose driver keeps allocations that a
// leak checker cannot trace to their owner; leaks are checked on the surface path above.
TEST_F(WindowForm, TheGpuPathShowsTheSamePicture) {
    check_form({"VOK_SDL_PRESENTER=gpu", "ASAN_OPTIONS=detect_leaks=0"});
}

} // namespace

// A companion's status lines: the title carries the one, a bar along the bottom of the
// picture the other, drawn by the window over its picture and never into the picture that
// screenshots are made of; cleared, both go. The same with either presenter.
TEST_F(WindowPrograms, StatusLinesShowInTheTitleAndInABarOverThePicture) {
    const std::string host = STATUS_HOST;
    const std::uint32_t blue = 0x0000AA, bar = 0x800000;
    for (const char* presenter : {"surface", "gpu"}) {
        SCOPED_TRACE(presenter);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        // Leaks are checked on the surface path only, as for the form (Mesa's software GL under
        // Xvfb keeps allocations that a leak checker cannot trace to their owner).
        std::vector<std::string> env{std::string("VOK_SDL_PRESENTER=") + presenter};
        if (std::string(presenter) == "gpu") env.push_back("ASAN_OPTIONS=detect_leaks=0");
        xtest::Process run({host, "frame 7  scroll 5/20", "settings.txt line 4: dither must be between 0 and 1"}, dir_,
                           session->name(), env);
        const unsigned long window = session->find_window("statushost", 10000);
        ASSERT_NE(window, 0u) << run.stderr_text();
        session->focus(window);
        // The title follows the window's first frame.
        for (int i = 0; i < 50 && session->title(window) != "statushost - frame 7  scroll 5/20"; ++i) xtest::sleep_ms(100);
        EXPECT_EQ(session->title(window), "statushost - frame 7  scroll 5/20");

        auto bottom_of = [&](const Picture& p) {
            const auto plan = frontends::sdl::plan_scale(frontends::sdl::ScaleMode::Aspect, 320, 400, p.width, p.height);
            return plan.picture;
        };
        auto at = [](const Picture& p, int x, int y) { return p.pixels[static_cast<std::size_t>(y) * p.width + x]; };
        std::optional<Picture> shown;
        for (int i = 0; i < 50; ++i) {
            shown = session->capture(window);
            if (shown && at(*shown, bottom_of(*shown).x + 1, bottom_of(*shown).y + bottom_of(*shown).h - 1) == bar) break;
            xtest::sleep_ms(100);
        }
        ASSERT_TRUE(shown);
        const auto r = bottom_of(*shown);
        const int last = r.y + r.h - 1;
        EXPECT_EQ(at(*shown, r.x + 1, last), bar);
        EXPECT_EQ(at(*shown, r.x + r.w - 2, last - 10), bar);  // past the end of the text
        EXPECT_EQ(at(*shown, r.x + r.w / 2, last - 40), blue);  // the picture above the bar
        int white = 0;
        for (int y = last - 19; y <= last; ++y)
            for (int x = r.x; x < r.x + r.w / 2; ++x) white += at(*shown, x, y) == 0xFFFFFF;
        EXPECT_GT(white, 200) << "no text in the bar";

        // The picture of a screenshot is the machine's: no bar in it.
        ASSERT_TRUE(session->keys("ctrl+F5"));
        const auto [raw, shot] = screenshots("statushost");
        ASSERT_TRUE(raw && shot) << run.stderr_text();
        for (int x = 0; x < raw->width; ++x) ASSERT_EQ(at(*raw, x, raw->height - 1), blue) << "column " << x;
        EXPECT_EQ(at(*shot, r.x + 1, last), bar);

        std::ofstream(fs::path(dir_) / "clear").put('\n');
        for (int i = 0; i < 50 && at(*shown, r.x + 1, last) != blue; ++i) {
            xtest::sleep_ms(100);
            shown = session->capture(window);
            ASSERT_TRUE(shown);
        }
        EXPECT_EQ(at(*shown, r.x + 1, last), blue);
        EXPECT_EQ(at(*shown, r.x + r.w / 4, last - 10), blue);
        for (int i = 0; i < 50 && session->title(window) != "statushost"; ++i) xtest::sleep_ms(100);
        EXPECT_EQ(session->title(window), "statushost");
        session->close(window);
        EXPECT_EQ(run.wait(5000), std::optional<int>(0)) << run.stderr_text();
    }
}
