// Picture transitions: fades, tile sweeps, the split-screen slides and the effect choice.
#include <gtest/gtest.h>

#include <functional>

#include "pc/render.hpp"
#include "vgaintro/tests/test_image.hpp"

namespace vgaintro::test {
namespace {

// Sees every retrace of the machine.
struct FrameSpy : pc::Host {
    // Called with the machine at each retrace; when empty, frames pass unrecorded.
    std::function<void(pc::Machine&)> on_frame;
    void pass_time(pc::Machine&, std::int64_t) override {}
    void frame(pc::Machine& m) override {
        if (on_frame) on_frame(m);
    }
};

// The picture's 64000 pixel bytes, as mode 13h graphics memory should hold them once the picture
// is shown.
std::vector<std::uint8_t> PicturePixels(const ImageBlocks& im) {
    const std::uint8_t* p = L::ConstRef(im.picture.data()).ptr(P::PicturePixels);
    return {p, p + L::kScreenBytes};
}

// The picture palette as 256 DAC entries of 6-bit components.
std::vector<pc::Rgb6> PictureDac(const ImageBlocks& im) {
    const std::uint8_t* p = L::ConstRef(im.picture.data()).ptr(P::PicturePalette);
    std::vector<pc::Rgb6> v;
    for (int c = 0; c < 256; ++c) v.push_back({p[c * 3], p[c * 3 + 1], p[c * 3 + 2]});
    return v;
}

std::vector<pc::Rgb6> Dac(const pc::Machine& m) { return {m.dac().entries.begin(), m.dac().entries.end()}; }

std::vector<std::uint8_t> Screen(const pc::Machine& m) { return {m.graphics_memory(), m.graphics_memory() + 64'000}; }

// The screen that shows exactly the named tiles of the picture and colour 0 elsewhere.
std::vector<std::uint8_t> TilesOf(const std::vector<std::uint8_t>& picture, const std::vector<int>& tiles) {
    std::vector<std::uint8_t> s(64'000, 0);
    for (int t : tiles)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                // Tile t sits in row t / 16 and column t % 16 of a 16 x 10 grid of 20 x 20 tiles,
                // and a row of tiles is 20 x 320 = 6400 bytes. Tile 147 (93h) is row 9, column 3,
                // with its first byte at 57600 + 60 = 57660.
                const int at = (t / 16) * 6'400 + (t % 16) * 20 + y * 320 + x;
                s[at] = picture[at];
            }
    return s;
}

// Mode 13h through the BIOS, as RunIntro sets it before any effect.
void SetMode13(pc::Machine&) {
    pc::Regs r;
    r.ax = 0x13;
    pc::int10(r);
}

struct Effects : ::testing::Test {
    ImageBlocks im = MakeImage();
    std::unique_ptr<Rig> rig;
    FrameSpy spy;
    L::Ref d() { return rig->data(); }
    void Start() {
        // The old Rig is dropped before the next is made so that only one is bound at a time;
        // tests call Start again inside their case loops.
        rig.reset();  // one binding at a time
        rig = std::make_unique<Rig>(im);
        rig->machine.set_host(&spy);
        SetMode13(rig->machine);
    }
    std::uint64_t frames() const { return rig->machine.frames(); }
};

TEST_F(Effects, SlideInRaisesThePictureInStepsFrom400To0) {
    L::Ref(im.intro.data()).set(I::EntryEffect, std::uint8_t{4});
    Start();
    std::vector<int> split_lines;
    int start_address_at_first_split = -1;
    // Records each split line once when it changes, skipping 3FFh, the line compare value the mode
    // leaves outside a slide.
    spy.on_frame = [&](pc::Machine& m) {
        const int v = m.crtc().line_compare();
        if (v != 0x3FF && (split_lines.empty() || split_lines.back() != v)) split_lines.push_back(v);
        if (v != 0x3FF && start_address_at_first_split < 0) start_address_at_first_split = m.crtc().start_address();
    };
    RunEntryEffect();
    // The last value, 0, is taken after the effect returns.
    split_lines.push_back(rig->machine.crtc().line_compare());
    std::vector<int> expected;
    // With the default slide-in step of 10: 400 / 10 + 1 = 41 values.
    for (int v = 400; v >= 0; v -= 10) expected.push_back(v);
    EXPECT_EQ(split_lines, expected);  // 41 frames, 400 ... 0
    // The start address must already be 7FFFh at the first split, so that the rows above the split
    // show memory the picture does not use.
    EXPECT_EQ(start_address_at_first_split, 0x7FFF);
    EXPECT_EQ(d().get(I::SlidePosition), 0);
    EXPECT_EQ(Screen(rig->machine), PicturePixels(im));
    EXPECT_EQ(Dac(rig->machine), PictureDac(im));
}

std::uint32_t Shown(const pc::Machine& m, std::uint8_t colour) {
    const pc::Rgb6 c = m.dac().entries[colour];
    return static_cast<std::uint32_t>(pc::dac_to_8bit(c.r) << 16 | pc::dac_to_8bit(c.g) << 8 | pc::dac_to_8bit(c.b));
}

TEST_F(Effects, DuringAndAfterTheSlideInTheScreenShowsThePictureFromTheSplitDown) {
    auto intro = L::Ref(im.intro.data());
    intro.set(I::EntryEffect, std::uint8_t{4});
    intro.set(I::ScrollWindowOffset, std::uint16_t{0});
    Start();
    pc::Image seen;
    bool checked_mid_slide = false;
    spy.on_frame = [&](pc::Machine& m) {
        if (checked_mid_slide || m.crtc().line_compare() != 200) return;
        checked_mid_slide = true;
        pc::render(m, seen);
        EXPECT_EQ(seen.pixels[199 * 320 + 5], Shown(m, 0));             // above the split: colour 0
        EXPECT_EQ(seen.pixels[200 * 320 + 5], Shown(m, PicturePixels(im)[5]));  // picture row 0
    };
    RunEntryEffect();
    EXPECT_TRUE(checked_mid_slide);
    spy.on_frame = nullptr;
    rig->StartShow();
    rig->Frame();
    pc::render(rig->machine, seen);
    // The scroller window at offset 0 stands at the top: its first glyph column at the right.
    EXPECT_EQ(seen.pixels[0 * 320 + 317], Shown(rig->machine, 1));
    EXPECT_EQ(seen.pixels[1 * 320 + 317], Shown(rig->machine, 1));
    EXPECT_EQ(seen.pixels[3 * 320 + 317], Shown(rig->machine, 17));
}

TEST_F(Effects, SlideOutEndsAtTheFirstMultipleOfTheStepAbove401) {
    struct Case {
        std::uint16_t step;
        int frames;
        int last_line;
    };
    // Traces: step 1 stops at 402 after 402 steps. Step 7 passes 399 after 57 steps and stops at
    // 406 after 58. Step 400 stops at 800 after 2 steps, and 800 keeps only its low 9 bits, 288.
    for (const Case c : {Case{1, 402, 402}, Case{7, 58, 406}, Case{400, 2, 800 % 512}}) {
        L::Ref(im.intro.data()).set(I::ExitEffect, std::uint8_t{4});
        L::Ref(im.intro.data()).set(I::SlideOutStep, c.step);
        Start();
        RunExitEffect();  // not after a slide-in: the line compare starts from the mode's default
        EXPECT_EQ(rig->machine.crtc().start_address(), 0x7FFF);
        // SlidePosition ends at step x frames, the first multiple of the step above 401.
        EXPECT_EQ(d().get(I::SlidePosition), c.step * c.frames) << "step " << c.step;
        EXPECT_EQ(rig->machine.crtc().line_compare(), c.last_line) << "step " << c.step;
        // one retrace for the start address, then one per split line
        EXPECT_EQ(frames(), static_cast<std::uint64_t>(c.frames + 1)) << "step " << c.step;
    }
}

TEST_F(Effects, SetSplitLineWritesTheLineCompareBitsAndKeepsTheOthers) {
    Start();
    auto& crtc = rig->machine.crtc();
    // All bits start set, so any bit the call clears shows up.
    crtc.regs[0x07] = 0xFF;
    crtc.regs[0x09] = 0xFF;
    SetSplitLine(0x1AB);
    EXPECT_EQ(crtc.regs[0x18], 0xAB);
    EXPECT_EQ(crtc.regs[0x07], 0xFF);
    // For 1ABh the low byte is ABh; bit 8 is 1, so bit 4 of the overflow register stays set; bit 6
    // of register 09h is cleared, so FFh becomes BFh.
    EXPECT_EQ(crtc.regs[0x09], 0xBF);
    SetSplitLine(0x2CD);  // bit 9 is never set: the line compare is v modulo 512
    // For 2CDh bit 8 is 0, so overflow bit 4 is cleared and FFh becomes EFh.
    EXPECT_EQ(crtc.regs[0x07], 0xEF);
    EXPECT_EQ(crtc.line_compare(), 0x0CD);
}

TEST_F(Effects, TileRevealCopiesEachNamedTileOncePerEntryOneFrameEach) {
    struct Case {
        std::vector<std::uint8_t> table;  // the rest of the 160 entries are 0
        std::vector<int> shown;
    };
    // An all-zero table names tile 0 all 160 times; {5, 5, 93h} names tile 5 twice, then 147, then
    // tile 0; 9Fh names tile 159.
    const Case cases[] = {{{}, {0}}, {{5, 5, 0x93}, {0, 5, 147}}, {{0x9F}, {0, 159}}};
    for (const Case& c : cases) {
        std::uint8_t* table = L::Ref(im.intro.data()).ptr(I::EntryTiles);
        std::memset(table, 0, 160);
        std::copy(c.table.begin(), c.table.end(), table);
        L::Ref(im.intro.data()).set(I::EntryEffect, std::uint8_t{3});
        Start();
        const auto before = frames();
        RunEntryEffect();
        EXPECT_EQ(frames() - before, 1u + 160u);  // the BIOS palette load, then a tile per frame
        EXPECT_EQ(Screen(rig->machine), TilesOf(PicturePixels(im), c.shown));
        EXPECT_EQ(Dac(rig->machine), PictureDac(im));
        EXPECT_EQ(d().get(I::TileIndex), 160);
        EXPECT_EQ(d().get(I::TileMode), 0);
    }
}

TEST_F(Effects, TileEraseClearsOnlyTheNamedTiles) {
    std::uint8_t* table = L::Ref(im.intro.data()).ptr(I::ExitTiles);
    // Every entry names its own tile except entry 17, which names tile 16 a second time, so tile
    // 17 alone keeps the picture.
    for (int i = 0; i < 160; ++i) table[i] = static_cast<std::uint8_t>(i == 17 ? 16 : i);  // 17 never named
    L::Ref(im.intro.data()).set(I::ExitEffect, std::uint8_t{3});
    Start();
    ShowPicture();
    RunExitEffect();
    EXPECT_EQ(Screen(rig->machine), TilesOf(PicturePixels(im), {17}));
    // TileMode ends at 1 for the erase, where the reveal above leaves 0.
    EXPECT_EQ(d().get(I::TileMode), 1);
}

TEST_F(Effects, EntryEffectsOutsideOneToFourShowNothing) {
    // The effect byte is used as stored: 0, 5 and 255 all give no retrace, no DAC change and a
    // black screen.
    for (const std::uint8_t effect : {0, 5, 255}) {
        L::Ref(im.intro.data()).set(I::EntryEffect, effect);
        Start();
        const auto default_dac = Dac(rig->machine);
        RunEntryEffect();
        EXPECT_EQ(Screen(rig->machine), std::vector<std::uint8_t>(64'000, 0)) << int(effect);
        EXPECT_EQ(Dac(rig->machine), default_dac) << int(effect);
        EXPECT_EQ(frames(), 0u);
    }
}

TEST_F(Effects, FadeToBlackTakesTheStoredStepCountAndAStoredZeroGives256) {
    struct Case {
        std::uint8_t steps;
        std::uint64_t frames;
    };
    // A stored 0 fades for 256 frames. Each frame lowers every component by one, stopping at 0, so
    // after n frames a component v reads v - n, or 0 once n reaches v.
    for (const Case c : {Case{64, 64}, Case{1, 1}, Case{0, 256}, Case{255, 255}}) {
        L::Ref(im.intro.data()).set(I::PreEffect, std::uint8_t{2});
        L::Ref(im.intro.data()).set(I::FadeOutSteps, c.steps);
        Start();
        const auto start_dac = Dac(rig->machine);
        RunPreEffect();
        EXPECT_EQ(frames(), c.frames) << int(c.steps);
        // The counter is used up: FadeOutSteps reads 0 after the fade.
        EXPECT_EQ(d().get(I::FadeOutSteps), 0);
        for (int i = 0; i < 256; ++i) {
            const pc::Rgb6 s = start_dac[i], now = rig->machine.dac().entries[i];
            auto down = [&](std::uint8_t v) { return static_cast<std::uint8_t>(v > c.frames ? v - c.frames : 0); };
            EXPECT_EQ(now, (pc::Rgb6{down(s.r), down(s.g), down(s.b)})) << int(c.steps) << " colour " << i;
        }
    }
}

TEST_F(Effects, PreEffectsOtherThanTwoDoNothing) {
    for (const std::uint8_t effect : {0, 1, 3, 255}) {
        L::Ref(im.intro.data()).set(I::PreEffect, effect);
        Start();
        RunPreEffect();
        EXPECT_EQ(frames(), 0u) << int(effect);
    }
}

TEST_F(Effects, FadeInReachesThePictureColoursAndTouchesOnlyTheFadePalettes) {
    L::Ref(im.intro.data()).set(I::EntryEffect, std::uint8_t{2});
    Start();
    // A copy of the whole intro block, to prove that the fade writes only its own fields.
    const std::vector<std::uint8_t> before(d().base(), d().base() + I::kSize);
    RunEntryEffect();
    EXPECT_EQ(frames(), 65u);  // the black palette, then 64 steps
    EXPECT_EQ(Dac(rig->machine), PictureDac(im));
    EXPECT_EQ(Screen(rig->machine), PicturePixels(im));
    for (std::size_t i = 0; i < I::kSize; ++i) {
        // Only the stretch from FadePalette to the end of TargetPalette and the FadeInSteps
        // counter may change.
        const bool fade_field = (i >= I::FadePalette.offset && i < I::TargetPalette.offset + 768) ||
                                i == I::FadeInSteps.offset;
        if (!fade_field) {
            ASSERT_EQ(d().base()[i], before[i]) << "IntroData byte " << i;
        }
    }
}

TEST_F(Effects, ExitFadeStartsFromTheRotatedColours) {
    L::Ref(im.intro.data()).set(I::ExitEffect, std::uint8_t{2});
    L::Ref(im.intro.data()).set(I::FadeOutSteps, std::uint8_t{3});  // reset to 64 by the exit effect
    Start();
    rig->StartShow();
    // The picture DAC plus one frame of a rotating range 1..3 makes the DAC differ from the
    // picture palette, so the test can tell which palette the fade starts from.
    SetPictureDac();
    PushRange(1, 4, 0);
    rig->Frame();
    const auto rotated = Dac(rig->machine);
    ASSERT_NE(rotated, PictureDac(im));
    std::vector<pc::Rgb6> first_step;
    spy.on_frame = [&](pc::Machine& m) {
        if (first_step.empty()) first_step = Dac(m);
    };
    const auto before = frames();
    RunExitEffect();
    EXPECT_EQ(frames() - before, 64u);
    // The first step must be the rotated DAC lowered by one per component, not the picture palette
    // lowered.
    auto down = [](std::uint8_t v) { return static_cast<std::uint8_t>(v ? v - 1 : 0); };
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(first_step[i], (pc::Rgb6{down(rotated[i].r), down(rotated[i].g), down(rotated[i].b)})) << i;
    // After 64 steps every entry is black, since 6-bit components are at most 63.
    EXPECT_EQ(Dac(rig->machine), std::vector<pc::Rgb6>(256));
    EXPECT_EQ(d().get(I::FadeInSteps), 64);
}

} // namespace
} // namespace vgaintro::test
