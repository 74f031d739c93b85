// Whatever an image holds, the engine either refuses it or stays inside its blocks: runs of
// randomly spoiled images leave the font picture, the picture block and the memory around
// the blocks untouched.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "vgaintro/data/validate.hpp"
#include "vgaintro/tests/test_image.hpp"

namespace vgaintro::test {
namespace {

// A half-open range [begin, end). Each guard in kGuards runs from the end of one block to the next
// block or to 9FC00h: after the 64000-byte font at 10000h, the 30328-byte block at 20000h and the
// 64784-byte picture block at 28000h.
struct Region {
    std::uint32_t begin, end;  // linear addresses
};

// Free memory around the three blocks, filled with a pattern before each run.
const Region kGuards[] = {
    {0x10000 + 64'000, 0x20000},
    {0x20000 + 30'328, 0x28000},
    {0x28000 + 64'784, 0x9FC00},
};

// Queues one key once the machine has counted key_frame frames, which ends the frame loop at its
// next KeyWaiting check. Two thousand frames later it throws, so a show that never exits fails
// instead of hanging.
struct StopAfter : pc::Host {
    std::uint64_t key_frame;
    explicit StopAfter(std::uint64_t f) : key_frame(f) {}
    bool typed = false;
    void pass_time(pc::Machine& m, std::int64_t) override {
        if (!typed && m.frames() >= key_frame) {
            // Scan code 01h pressed and released (81h): the Escape key.
            m.queue_key(pc::KeyStroke{{0x01, 0x81}});
            typed = true;
        }
        if (m.frames() > key_frame + 2'000) throw std::runtime_error("the show did not end");
    }
    void frame(pc::Machine&) override {}
};

// Changes one to four randomly chosen fields or stretches of the intro block, reaching values both
// inside and outside the limits, so that the check both accepts and refuses a good share of the
// images.
void Spoil(ImageBlocks& im, std::mt19937& rng) {
    L::Ref d(im.intro.data());
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int n = any(1, 4);
    for (int k = 0; k < n; ++k) {
        switch (any(0, 11)) {
        case 0: d.set(I::ScrollHeight, static_cast<std::uint16_t>(any(0, 60))); break;
        case 1: d.set(I::GlyphWidth, static_cast<std::uint16_t>(any(0, 300))); break;
        case 2: d.set(I::ScrollSpeed, static_cast<std::int16_t>(any(-3, 400))); break;
        case 3: d.set(I::ScrollWindowOffset, static_cast<std::uint16_t>(any(0, 65'535))); break;
        case 4: d.set(I::GlyphOffsets, static_cast<std::size_t>(any(0, 255)), static_cast<std::uint16_t>(any(0, 65'535))); break;
        case 5: {
            std::uint8_t* text = d.ptr(I::ScrollText);
            const std::uint8_t codes[] = {231, 242, 243, 250, 251, 252, 253, 'A', 'B', 0, 255};
            const int len = any(1, 24);
            // Three bytes in four come from the control codes, two characters and the edge values
            // 0 and 255, so short texts often form valid or nearly valid code sequences.
            for (int i = 0; i < len; ++i) text[i] = any(0, 3) ? codes[any(0, 10)] : static_cast<std::uint8_t>(any(0, 255));
            break;
        }
        case 6: d.set(I::LastRange, static_cast<std::int16_t>(any(-2, 21))); break;
        case 7: d.set(I::EntryEffect, static_cast<std::uint8_t>(any(0, 5))); break;
        case 8: d.set(I::ExitEffect, static_cast<std::uint8_t>(any(0, 5))); break;
        case 9: d.ptr(I::ExitTiles)[any(0, 159)] = static_cast<std::uint8_t>(any(0, 255)); break;
        case 10: d.set(I::EndScreenLength, static_cast<std::uint16_t>(any(3'990, 4'010))); break;
        // Half the time FFFFh, from which the next read starts at index 0; otherwise any index up
        // to 4000, of which the check allows only those below 3999.
        case 11: d.set(I::TextIndex, static_cast<std::uint16_t>(any(0, 1) ? 0xFFFF : any(0, 4'000))); break;
        }
    }
    // Effects that are quick to run, so that many images fit into the test.
    if (d.get(I::ExitEffect) == 4) d.set(I::SlideOutStep, std::uint16_t{50});
}

TEST(Containment, SpoiledImagesAreRefusedOrPlayedInsideTheirBlocks) {
    // A fixed seed gives the same 400 rounds on every run, so a failing round number can be
    // replayed.
    std::mt19937 rng(20261212);
    int played = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        ImageBlocks im = MakeImage();
        Spoil(im, rng);
        // A result that tests true means the image is refused; only accepted images are run.
        if (data::check_image(im.font, im.intro, im.picture)) {
            ++refused;
            continue;
        }
        ++played;
        pc::Machine machine;
        pc::Machine::Binding binding(machine);
        LoadImage(im.font, im.intro, im.picture);
        // Fills each guard with the low byte of address x 13, a pattern that differs between
        // neighbouring bytes, so a stray write of almost any value shows up after the run.
        for (const Region& g : kGuards)
            for (std::uint32_t a = g.begin; a < g.end; ++a) machine.memory()[a] = static_cast<std::uint8_t>(a * 13);
        // The key arrives after 60 frames.
        StopAfter host(60);
        machine.set_host(&host);
        int exit_code = -1;
        // RunIntro leaves through DOS function 4Ch, which arrives here as pc::Terminated; exit
        // code 0 means the normal exit path was taken.
        try {
            RunIntro();
        } catch (const pc::Terminated& t) {
            exit_code = t.exit_code;
        }
        machine.set_host(nullptr);
        ASSERT_EQ(exit_code, 0) << "round " << round;
        // Besides the guards, the font at 10000h and the picture block at 28000h must still match
        // the loaded bytes exactly.
        ASSERT_TRUE(std::equal(im.font.begin(), im.font.end(), machine.memory() + 0x10000)) << "round " << round;
        ASSERT_TRUE(std::equal(im.picture.begin(), im.picture.end(), machine.memory() + 0x28000)) << "round " << round;
        for (const Region& g : kGuards)
            for (std::uint32_t a = g.begin; a < g.end; ++a)
                ASSERT_EQ(machine.memory()[a], static_cast<std::uint8_t>(a * 13)) << "round " << round << " at " << a;
    }
    // Both counts above 50 show that Spoil's mix reaches both outcomes.
    EXPECT_GT(played, 50);
    EXPECT_GT(refused, 50);
}

} // namespace
} // namespace vgaintro::test
