// The key prompt on the logo screen, sampled at chosen virtual times of a headless run
// and held against a model of its wave, bounce and highlight.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "vokapp/tests/program_run.hpp"
#include "vokapp/waitkey.hpp"

namespace {

using namespace vokapp_test;

struct Frame {
    int row, col, k;  // k: the highlighted character, 1-25
};

// Frames in drawing order: two per step, the step's position running 1..80 over and over.
std::vector<Frame> model_frames(int steps) {
    const auto columns = vokapp::PromptColumns();
    std::vector<Frame> frames;
    int row = 16, k = 1;
    bool up = false, left = false;
    for (int s = 0; s < steps; ++s) {
        row += up ? -1 : 1;
        if (row == 16) up = false;
        else if (row == 25) up = true;
        for (int loop = 0; loop < 2; ++loop) {
            k += left ? -1 : 1;
            if (k == 1) left = false;
            else if (k == 25) left = true;
            frames.push_back({row, columns[s % 80], k});
        }
    }
    return frames;
}

int colour_of(int pos, int k) {
    if (pos == k) return 15;
    if (pos >= k - 2 && pos <= k + 2) return 7;
    return 8;
}

// Time the first frame appears: the prompt starts after the logo's fade-in.
int first_frame_ms(const fs::path& dir) {
    std::vector<std::string> dumps;
    for (int t = 500; t <= 800; ++t) dumps.push_back("--dump-screen=" + (dir / ("f" + std::to_string(t))).string() + "@" + std::to_string(t));
    run_vokapp(dir, "", [&] { dumps.push_back("--max-ms=900"); return dumps; }());
    for (int t = 500; t <= 800; ++t) {
        const auto s = read_bytes(dir / ("f" + std::to_string(t)));
        for (int i = 15 * 80; i < 25 * 80; ++i)
            if (s.at(2 * i) == 'P') return t;
    }
    return -1;
}

TEST(Prompt, FollowsItsWaveAndHighlightAcrossASweep) {
    TempDir dir;
    const int t1 = first_frame_ms(dir.path);
    ASSERT_GT(t1, 0) << "no prompt appeared";
    const int t0 = t1 - 10;  // the first step: erase at t0, frames at t0 + 10 and t0 + 20
    // One sweep at fixed times. A second poll of the keyboard ends each sweep, and a
    // poll may take time, so the sweep after it is checked by where it goes, not when.
    const int steps = 80;
    const auto frames = model_frames(steps);

    std::vector<std::string> opts = {"--dump-screen=" + (dir.path / "before").string() + "@" + std::to_string(t0 - 5),
                                     "--max-ms=" + std::to_string(t0 + 70 * steps + 100)};
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const int t = t0 + 70 * static_cast<int>(f / 2) + (f % 2 == 0 ? 15 : 45);
        opts.push_back("--dump-screen=" + (dir.path / ("s" + std::to_string(f))).string() + "@" + std::to_string(t));
    }
    run_vokapp(dir.path, "", opts);
    const auto before = read_bytes(dir.path / "before");
    ASSERT_EQ(before.size(), 4000u);

    const std::string prompt = "Press Any Key To Continue";
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const Frame& w = frames[f];
        const auto s = read_bytes(dir.path / ("s" + std::to_string(f)));
        ASSERT_EQ(s.size(), 4000u);
        auto at = [&](int x, int y) { return ((y - 1) * 80 + (x - 1)) * 2; };
        // The logo and the member roll above are never touched.
        for (int i = 0; i < 15 * 160; ++i) ASSERT_EQ(s[i], before[i]) << "frame " << f << " byte " << i;
        for (int y = 16; y <= 25; ++y) {
            ASSERT_EQ(s[at(80, y)], before[at(80, y)]) << "frame " << f << " column 80";
            ASSERT_EQ(s[at(80, y) + 1], before[at(80, y) + 1]) << "frame " << f << " column 80";
            for (int x = 1; x <= 79; ++x) {
                const int pos = x - w.col + 1;
                const bool in_prompt = y == w.row && pos >= 1 && pos <= 25;
                if (!in_prompt) {
                    ASSERT_EQ(s[at(x, y)], ' ') << "frame " << f << " at " << x << "," << y;
                    continue;
                }
                char want = prompt[pos - 1];
                if (w.k == 11 && pos >= 11 && pos <= 13) want = s[at(x, y)];  // our own word
                ASSERT_EQ(s[at(x, y)], static_cast<std::uint8_t>(want)) << "frame " << f << " pos " << pos;
                ASSERT_EQ(s[at(x, y) + 1], colour_of(pos, w.k)) << "frame " << f << " pos " << pos;
            }
        }
        if (w.k == 11) {
            std::string word;
            for (int pos = 11; pos <= 13; ++pos) word += static_cast<char>(s[at(w.col + pos - 1, w.row)]);
            EXPECT_NE(word, "Key") << "frame 11 shows another word";
        }
    }
}

// Where the prompt stands in a screen dump: row, first column, highlighted character.
Frame prompt_in(const std::vector<std::uint8_t>& s) {
    for (int y = 16; y <= 25; ++y)
        for (int x = 1; x <= 79; ++x) {
            const int i = ((y - 1) * 80 + (x - 1)) * 2;
            if (s.at(i) != 'P') continue;
            for (int pos = 1; pos <= 25; ++pos)
                if (s.at(i + 2 * (pos - 1) + 1) == 15) return {y, x, pos};
        }
    return {0, 0, 0};
}

TEST(Prompt, AfterPosition80TheWaveStartsAgainAndTheRowBounceGoesOn) {
    TempDir dir;
    const int t0 = first_frame_ms(dir.path) - 10;
    const int end_of_sweep = t0 + 70 * 80;
    std::vector<std::string> opts = {"--max-ms=" + std::to_string(end_of_sweep + 200)};
    for (int t = end_of_sweep - 60; t <= end_of_sweep + 120; ++t)
        opts.push_back("--dump-screen=" + (dir.path / ("w" + std::to_string(t))).string() + "@" + std::to_string(t));
    run_vokapp(dir.path, "", opts);
    std::vector<Frame> seen;
    for (int t = end_of_sweep - 60; t <= end_of_sweep + 120; ++t) {
        const Frame f = prompt_in(read_bytes(dir.path / ("w" + std::to_string(t))));
        if (f.row == 0) continue;
        if (seen.empty() || seen.back().row != f.row || seen.back().col != f.col || seen.back().k != f.k) seen.push_back(f);
    }
    const auto model = model_frames(82);
    // Frames 158, 159 end the first sweep (position 80); 160.. start the next at position 1.
    auto it = std::find_if(seen.begin(), seen.end(), [&](const Frame& f) { return f.k == model[158].k; });
    ASSERT_NE(it, seen.end());
    for (int m = 158; m < 163 && it != seen.end(); ++m, ++it) {
        EXPECT_EQ(it->row, model[m].row) << "frame " << m;
        EXPECT_EQ(it->col, model[m].col) << "frame " << m;
        EXPECT_EQ(it->k, model[m].k) << "frame " << m;
    }
    EXPECT_EQ(model[158].col, 30);
    EXPECT_EQ(model[160].col, 28);
}

TEST(Prompt, AKeyTypedDuringTheFadeEndsItAfterOneStep) {
    TempDir dir;
    const int t0 = first_frame_ms(dir.path) - 10;
    // Position 1 drawn in frames 2 and 3; 70 ms later the prompt returns and the fade-out runs.
    const std::string mid_fade = (dir.path / "mid").string() + "@" + std::to_string(t0 + 70 + 300);
    const ProgramRun r = run_vokapp(dir.path, "x", {"--dump-screen=" + mid_fade, "--max-ms=" + std::to_string(t0 + 2000)});
    const auto s = read_bytes(dir.path / "mid");
    ASSERT_EQ(s.size(), 4000u);
    const std::string prompt = "Press Any Key To Continue";
    for (int pos = 1; pos <= 25; ++pos) {
        const int i = ((17 - 1) * 80 + (28 + pos - 2)) * 2;
        EXPECT_EQ(s[i], static_cast<std::uint8_t>(prompt[pos - 1])) << pos;
        EXPECT_EQ(s[i + 1], colour_of(pos, 3)) << pos;
    }
    // The first field of page 1 received no key.
    EXPECT_EQ(r.ch(16, 6), 0xFA);
}

} // namespace
