// Watch mode in the process: the run goes through the runner with a front end that notes
// every frame it is shown, so jumps, restarts and the status line can be followed frame by
// frame; the sources are changed while the show plays.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frontends/frontend.hpp"
#include "frontends/run/runner.hpp"
#include "pc/machine.hpp"
#include "testsupport/headless_run.hpp"
#include "testsupport/temp_dir.hpp"
#include "tools/packer/pack.hpp"
#include "vgaintro/data/layout.hpp"
#include "vgaintro/image.hpp"
#include "vgaintro/program.hpp"
#include "vgaintro/watch.hpp"

namespace vgaintro::test {
namespace {

namespace fs = std::filesystem;
namespace I = layout::intro;

fs::path source_dir() {
    const char* dir = std::getenv("VOK_SOURCE_DIR");
    return dir ? dir : VOK_SOURCE_DIR_FALLBACK;
}

int text_index(const pc::Machine& m) {
    const std::uint16_t v = m.word((std::uint32_t{kDataSegment} << 4) + I::TextIndex.offset);
    return v == 0xFFFF ? -1 : v;
}

struct Shown {
    std::int64_t ms;
    int text_index;
    std::uint8_t mode;
    frontends::StatusLines status;
};

// Notes each frame shown and the status line; at chosen virtual times it runs an action
// (a source saved); each frame takes a little wall time so the watch's polls see changes.
class NotingFrontend final : public frontends::Frontend {
public:
    std::vector<Shown>& shown;
    std::vector<std::pair<std::int64_t, std::function<void()>>> actions;  // at virtual ms
    std::chrono::microseconds frame_wall{0};
    frontends::StatusLines status;

    explicit NotingFrontend(std::vector<Shown>& s) : shown(s) {}
    bool realtime() const override { return false; }
    void present(const pc::Machine& m) override {
        shown.push_back({m.now_ns() / 1'000'000, text_index(m), m.video_mode(), status});
        if (frame_wall.count() > 0) std::this_thread::sleep_for(frame_wall);
    }
    void pump(pc::Machine& m) override {
        while (!actions.empty() && m.now_ns() / 1'000'000 >= actions.front().first) {
            actions.front().second();
            actions.erase(actions.begin());
        }
    }
    void sleep_until(pc::Machine&, std::int64_t) override {}
    void close(const pc::Machine&, int) noexcept override {}
    void show_status(const frontends::StatusLines& s) override { status = s; }
};

struct WatchTest : ::testing::Test {
    testsupport::TempDir temp;
    fs::path settings;
    std::vector<Shown> shown;

    void SetUp() override {
        fs::create_directories(temp / "data");
        fs::copy(source_dir() / "vgaintro/showcase", temp / "showcase");
        fs::copy_file(source_dir() / "vgaintro/data/font.txt", temp / "data/font.txt");
        settings = temp / "showcase/settings.txt";
    }

    void Save(const std::string& name, const std::string& text) {
        std::ofstream(temp / "showcase" / name, std::ios::binary | std::ios::trunc) << text;
    }
    std::string Load(const std::string& name) {
        std::ifstream in(temp / "showcase" / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    int Run(const std::string& keys, std::int64_t max_ms,
            std::vector<std::pair<std::int64_t, std::function<void()>>> actions = {},
            std::chrono::microseconds frame_wall = {}) {
        frontends::ProgramSpec program = vgaintro::program();
        add_watch(program);
        std::vector<std::string> args{"vgaintro", "--watch=" + settings.string(), "--max-ms=" + std::to_string(max_ms)};
        if (!keys.empty()) args.push_back("--keys=" + keys);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        return frontends::run_with(static_cast<int>(argv.size()), argv.data(), program,
                                   [&](frontends::FrontendChoice, const frontends::FrontendConfig&) {
                                       auto f = std::make_unique<NotingFrontend>(shown);
                                       f->actions = std::move(actions);
                                       f->frame_wall = frame_wall;
                                       return f;
                                   });
    }

    // The first frame shown at or after ms.
    const Shown& At(std::int64_t ms) const {
        for (const Shown& s : shown)
            if (s.ms >= ms) return s;
        return shown.back();
    }
    // Indices of the frames where the text goes back to its start (a restart of the show).
    std::vector<std::size_t> Restarts() const {
        std::vector<std::size_t> out;
        for (std::size_t i = 1; i < shown.size(); ++i)
            if (shown[i - 1].text_index >= 0 && shown[i].text_index < 0) out.push_back(i);
        return out;
    }
};

std::vector<int> ColourCodes(const packer::Blocks& image) {
    std::vector<int> out;
    const std::uint8_t* text = image.intro.data() + I::ScrollText.offset;
    for (int i = 0; text[i] != 231; ++i) {
        if (text[i] >= 250 && text[i] <= 253) out.push_back(i);
        if (text[i] == 250 || text[i] == 253) i += 3;
    }
    return out;
}

// The program itself, headless: what --watch plays is what --image plays of the packed sources.
TEST_F(WatchTest, TheProgramPlaysWhatThePackerMakes) {
    packer::write_blocks(packer::pack(settings.string()), (temp / "packed").string());
    auto run = [&](const std::string& source) {
        return testsupport::run_headless({.exe = testsupport::program("vgaintro"),
                                          .dir = temp.path,
                                          .args = {source, "--max-ms=20000"}});
    };
    const auto watched = run("--watch=showcase/settings.txt");
    const auto packed = run("--image=packed");
    EXPECT_EQ(watched.exit_code, 124) << watched.stderr_text;
    EXPECT_EQ(packed.exit_code, 124) << packed.stderr_text;
    EXPECT_EQ(watched.screen, packed.screen);
    EXPECT_EQ(watched.state["dac"].arr.size(), 256u);
    for (std::size_t i = 0; i < 256; ++i)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_EQ(watched.state["dac"][i][c].num, packed.state["dac"][i][c].num) << i;
    EXPECT_EQ(watched.state["status"]["title"].str, "watching showcase/settings.txt");
}

TEST_F(WatchTest, TheWatchKeysNeverReachTheShowAndDoTheirOwnThings) {
    ASSERT_EQ(Run("{wait:4000}{F7}{wait:2000}{F7}{wait:2000}{F5}", 10000), 124);
    EXPECT_EQ(At(3000).status.title, "watching " + settings.string());
    EXPECT_EQ(At(5000).status.title.rfind("frame ", 0), 0u) << At(5000).status.title;
    EXPECT_NE(At(5000).status.title.find("  scroll "), std::string::npos);
    EXPECT_EQ(At(7000).status.title, "watching " + settings.string());
    // F5: the show starts again at once.
    const auto restarts = Restarts();
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_GE(shown[restarts[0]].ms, 8000);
    EXPECT_LE(shown[restarts[0]].ms, 8050);
}

TEST_F(WatchTest, F6JumpsUnseenToTheNextColourCodeAndRestartsAfterTheLast) {
    const std::vector<int> codes = ColourCodes(packer::pack(settings.string()));
    ASSERT_GE(codes.size(), 2u);
    ASSERT_EQ(Run("{wait:6000}{F6}", 60000), 124);
    // The frames before the jump, then none until the code has been read.
    std::size_t gap = 0;
    for (std::size_t i = 1; i < shown.size(); ++i)
        if (shown[i].ms - shown[i - 1].ms > 100) gap = i;
    ASSERT_GT(gap, 0u);
    const int before = shown[gap - 1].text_index;
    int next = -1;
    for (int c : codes)
        if (c > before) {
            next = c;
            break;
        }
    ASSERT_GE(next, 0);
    EXPECT_GE(shown[gap].text_index, next);
    EXPECT_LE(shown[gap].text_index, next + 8);  // the code and what follows it up to a character

    // Beyond the last colour code: the show starts again.
    Save("scroll.txt", "{push 73 105 2}AB{pop}AND THEN A LONG WAY WITHOUT ANOTHER COLOUR CODE   {restart}");
    shown.clear();
    ASSERT_EQ(Run("{wait:9000}{F6}", 12000), 124);
    ASSERT_EQ(Restarts().size(), 1u);
    EXPECT_LE(shown[Restarts()[0]].ms, 9050);
}

TEST_F(WatchTest, ASavedSourceRestartsARefusedOneIsShownWhileTheShowPlaysOn) {
    const std::string text = Load("scroll.txt");
    const std::string good_settings = Load("settings.txt");
    std::string new_text = "{push 73 105 2}";
    for (int i = 0; i < 20; ++i) new_text += "HELLO FROM A NEW TEXT ";
    new_text += "{pop}   {restart}";
    ASSERT_EQ(Run("{wait:500}{F7}", 20000,
                  {{3000, [&] { Save("scroll.txt", new_text); }},
                   {8000, [&] { Save("settings.txt", good_settings + "scroll_speed = fast\n"); }},
                   {14000, [&] { Save("settings.txt", good_settings); }}},
                  std::chrono::microseconds(3000)),
              124);
    const auto restarts = Restarts();
    ASSERT_EQ(restarts.size(), 2u);  // the new text, then the mended settings
    const Shown& first = shown[restarts[0]];
    EXPECT_GT(first.ms, 3000);
    EXPECT_LT(first.ms, 8000);
    // The new text's length in the title.
    const std::string before = At(2000).status.title, after = At(first.ms + 500).status.title;
    EXPECT_NE(before.substr(before.find('/')), after.substr(after.find('/'))) << before << " / " << after;

    // Refused: the message over the picture and in the title; the show goes on.
    const Shown& refused = At(13000);
    EXPECT_NE(refused.status.screen.find("settings.txt"), std::string::npos) << refused.status.screen;
    EXPECT_NE(refused.status.screen.find("scroll_speed"), std::string::npos) << refused.status.screen;
    EXPECT_EQ(refused.status.title, refused.status.screen);
    EXPECT_GT(At(13000).text_index, At(9000).text_index);

    // Mended: the message goes and the show starts again.
    EXPECT_GT(shown[restarts[1]].ms, 14000);
    EXPECT_EQ(At(19000).status.screen, "");
}

TEST_F(WatchTest, RefusedSourcesAtTheStartEndTheRunWithTheirMessage) {
    Save("settings.txt", Load("settings.txt") + "glyph_width = 0\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run("", 1000), 65);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("vgaintro: sources refused: ", 0), 0u) << err;
    EXPECT_TRUE(shown.empty());
}

} // namespace
} // namespace vgaintro::test
