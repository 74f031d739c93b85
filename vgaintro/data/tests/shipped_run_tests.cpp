// The shipped intro and the showcase, played by the vgaintro executable headless. These hold
// the geometry of what is shown (split line, scroller window, tile order, cycling colours),
// not the artwork.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/files.hpp"
#include "testsupport/headless_run.hpp"
#include "testsupport/temp_dir.hpp"
#include "vgaintro/data/builtin.hpp"
#include "vgaintro/data/layout.hpp"

namespace {

namespace fs = std::filesystem;
namespace L = vgaintro::layout;
namespace I = vgaintro::layout::intro;

using testsupport::read_file;
using testsupport::read_state;

// The 256 DAC entries of a state dump, as 768 values.
std::vector<int> dac_values(const jsonlite::Value& state) {
    std::vector<int> out;
    for (const jsonlite::Value& entry : state["dac"].arr)
        for (const jsonlite::Value& level : entry.arr) out.push_back(level.as_int());
    return out;
}

struct RunTest : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::RunResult run(std::vector<std::string> args) {
        return testsupport::run_headless(
            {.exe = testsupport::program("vgaintro"), .dir = dir.path, .args = std::move(args)});
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

// The slide-in raises the split line 10 scan lines a frame, from 400 down to 0.
TEST_F(RunTest, PictureSlidesUpTenScanLinesAFrame) {
    std::vector<std::string> args = {"--max-ms=3000"};
    auto name = [](int ms) { return std::string("s") + std::to_string(ms) + ".json"; };
    for (int ms = 700; ms <= 2500; ms += 5) args.push_back("--dump-state=" + path(name(ms)) + "@" + std::to_string(ms));
    ASSERT_EQ(run(args).exit_code, 124);
    std::vector<std::pair<long, long>> slide;  // (frame, line compare) while the split is on screen
    for (int ms = 700; ms <= 2500; ms += 5) {
        const jsonlite::Value state = read_state(path(name(ms)));
        const long line = state["crtc"]["line_compare"].as_int();
        if (line <= 400 && state["video_mode"].as_int() == 19) slide.emplace_back(state["frames"].as_int(), line);
    }
    ASSERT_GE(slide.size(), 20u);
    EXPECT_EQ(slide.back().second, 0);
    bool seen_middle = false;
    for (std::size_t i = 1; i < slide.size(); ++i) {
        const auto [f0, l0] = slide[i - 1];
        const auto [f1, l1] = slide[i];
        EXPECT_EQ(l0 % 10, 0);
        if (l0 > 0) {
            EXPECT_EQ(l0 - l1, std::min(l0, 10 * (f1 - f0))) << "frames " << f0 << ".." << f1;
        }
        seen_middle = seen_middle || (l0 > 150 && l0 < 250);
    }
    EXPECT_TRUE(seen_middle);
}

// While the text runs, rows 0 to 30 are the scroller window and every row below is the picture.
TEST_F(RunTest, ScrollerWindowCoversRowsZeroTo30) {
    ASSERT_EQ(run({"--max-ms=6000", "--dump-screen=" + path("screen.bin") + "@5000"}).exit_code, 124);
    const std::string screen = read_file(path("screen.bin"));
    ASSERT_EQ(screen.size(), 64'000u);
    const L::ConstRef p(vgaintro::data::builtin_picture().data());
    const std::uint8_t* picture = p.ptr(L::picture::PicturePixels);
    for (std::size_t i = 31 * 320; i < 64'000; ++i) ASSERT_EQ(static_cast<std::uint8_t>(screen[i]), picture[i]) << i;
    // The window holds glyph colours only (the chrome and outline entries 0..40), and text.
    std::size_t ink = 0;
    for (std::size_t i = 0; i < 31 * 320; ++i) {
        const auto v = static_cast<std::uint8_t>(screen[i]);
        EXPECT_LE(v, 40) << i;
        ink += v != 0;
    }
    EXPECT_GT(ink, 31u * 320 / 5);
}

// Halfway through the erase, the cleared tiles are exactly the first ones of the spiral.
TEST_F(RunTest, TilesAreErasedInSpiralOrder) {
    const testsupport::RunResult r = run({"--keys={wait:4000}{Esc}", "--max-ms=20000", "--dump-screen=" + path("erase.bin") + "@5200"});
    ASSERT_EQ(r.exit_code, 0);
    const std::string screen = read_file(path("erase.bin"));
    ASSERT_EQ(screen.size(), 64'000u);
    auto cleared = [&](int tile) {
        const std::size_t start = static_cast<std::size_t>(tile / 16 * 6400 + tile % 16 * 20);
        for (std::size_t y = 0; y < 20; ++y)
            for (std::size_t x = 0; x < 20; ++x)
                if (screen[start + y * 320 + x] != 0) return false;
        return true;
    };
    const std::uint8_t* order = L::ConstRef(vgaintro::data::builtin_intro_data().data()).ptr(I::ExitTiles);
    std::size_t done = 0;
    while (done < 160 && cleared(order[done])) ++done;
    EXPECT_GT(done, 20u);
    EXPECT_LT(done, 140u);
    for (std::size_t i = done; i < 160; ++i)
        if (order[i] >= 0x20) {  // rows 0 and 1 hold the scroller window, which may be blank
            EXPECT_FALSE(cleared(order[i])) << "tile " << int(order[i]) << " cleared out of turn";
        }

    // Then a blank text screen, the DOS prompt to come on row 24.
    const std::vector<std::uint8_t>& end = r.screen;
    ASSERT_EQ(end.size(), 4000u);
    for (std::size_t cell = 0; cell < 2000; ++cell) {
        ASSERT_EQ(end[2 * cell], ' ') << cell;
        ASSERT_EQ(end[2 * cell + 1], 0x0F) << cell;
    }
    EXPECT_EQ(r.state["exit_code"].as_int(), 0);
    EXPECT_EQ(r.state["cursor"]["row"].as_int(), 24);
    EXPECT_EQ(r.state["cursor"]["col"].as_int(), 1);
}

// The showcase fades in, and its ranges rotate while colours outside them keep the picture's.
TEST_F(RunTest, ShowcaseCyclesItsRanges) {
    const fs::path image = testsupport::build_dir() / "vgaintro/showcase";
    ASSERT_TRUE(fs::exists(image / "introdata.bin"));
    ASSERT_EQ(run({"--image=" + image.string(), "--max-ms=4000", "--dump-state=" + path("a.json") + "@3000",
                   "--dump-state=" + path("b.json") + "@3050"})
                  .exit_code,
              124);
    const std::vector<int> a = dac_values(read_state(path("a.json")));
    const std::vector<int> b = dac_values(read_state(path("b.json")));
    std::vector<std::uint8_t> palette(768);
    std::ifstream(image / "picture.bin", std::ios::binary).seekg(16).read(reinterpret_cast<char*>(palette.data()), 768);
    auto range_changed = [&](int first, int end) {
        for (int i = first * 3; i < end * 3; ++i)
            if (a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i)]) return true;
        return false;
    };
    EXPECT_TRUE(range_changed(73, 105));   // aurora
    EXPECT_TRUE(range_changed(105, 121));  // waterfall
    EXPECT_TRUE(range_changed(121, 137));  // river
    EXPECT_TRUE(range_changed(137, 153));  // fire
    for (int i = 153 * 3; i < 768; ++i) EXPECT_EQ(b[static_cast<std::size_t>(i)], palette[static_cast<std::size_t>(i)]) << i / 3;
}

} // namespace
