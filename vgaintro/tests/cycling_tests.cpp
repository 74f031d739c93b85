// Colour cycling: the range stack, rotations, restores and copies, and the DAC writes.
#include <gtest/gtest.h>

#include <array>

#include "vgaintro/tests/test_image.hpp"

namespace vgaintro::test {
namespace {

using Palette = std::array<std::uint8_t, 768>;

// The picture's 768 palette bytes, from which every expectation below starts.
Palette PictureColours(const ImageBlocks& im) {
    Palette p{};
    std::memcpy(p.data(), L::ConstRef(im.picture.data()).ptr(P::PicturePalette), 768);
    return p;
}

// Colours first .. end - 1 each take the next one's value; the first goes to the end.
void Rotate(Palette& p, int first, int end) {
    // Trace for first 2, end 5: bytes 6..8 take 9..11, bytes 9..11 take 12..14, and bytes 12..14
    // take the carried old colour 2.
    std::array<std::uint8_t, 3> carried{p[first * 3], p[first * 3 + 1], p[first * 3 + 2]};
    for (int b = first * 3; b < (end - 1) * 3; ++b) p[b] = p[b + 3];
    for (int k = 0; k < 3; ++k) p[(end - 1) * 3 + k] = carried[k];
}

Palette Current(const Rig& rig) {
    Palette p{};
    std::memcpy(p.data(), rig.data().ptr(I::CurrentPalette), 768);
    return p;
}

pc::Rgb6 Colour(const Palette& p, int c) { return {p[c * 3], p[c * 3 + 1], p[c * 3 + 2]}; }

// Checks only colours first to end - 1, the ones a range writes to the DAC.
void ExpectDacShows(const Rig& rig, const Palette& p, int first, int end) {
    for (int c = first; c < end; ++c) EXPECT_EQ(rig.machine.dac().entries[c], Colour(p, c)) << "colour " << c;
}

// Each test starts the show on a fresh default image, so no range is active and CurrentPalette
// equals the picture's colours.
struct CyclingTest : ::testing::Test {
    ImageBlocks im = MakeImage();
    Rig rig{im};
    Palette picture = PictureColours(im);
    void SetUp() override { rig.StartShow(); }
};

// The DAC entry is cleared before each frame, so finding colour 5 again proves it was rewritten
// that frame, although a one-colour rotation never changes it.
TEST_F(CyclingTest, ARangeOfOneColourIsWrittenEveryFrameAndNeverChanges) {
    PushRange(5, 6, 0);
    for (int frame = 0; frame < 3; ++frame) {
        rig.machine.dac().entries[5] = {};
        rig.Frame();
        EXPECT_EQ(Current(rig), picture);
        ExpectDacShows(rig, picture, 5, 6);
    }
}

// Ranges 2..4 and 3..6 overlap on colours 3 and 4; the model rotates range 0 first, then rotates
// range 1 on that result, once per frame.
TEST_F(CyclingTest, TwoRangesSharingColoursBothRotateRangeZeroFirst) {
    PushRange(2, 5, 0);
    PushRange(3, 7, 0);
    Palette expected = picture;
    for (int frame = 0; frame < 4; ++frame) {
        rig.Frame();
        Rotate(expected, 2, 5);
        Rotate(expected, 3, 7);
        EXPECT_EQ(Current(rig), expected) << "frame " << frame + 1;  // colours 0, 1 and 7.. unchanged
        ExpectDacShows(rig, expected, 2, 7);
    }
}

TEST_F(CyclingTest, ARangeRotatesInTheFrameItIsPushedThenEveryDelayPlusOneFrames) {
    struct Case {
        std::uint8_t delay;
        std::vector<int> rotating_frames;
    };
    // Delay 2 rotates at frames 1, 4 and 7, that is every third frame; delay 255 rotates only in
    // the frame of the push within these seven.
    for (const Case& c : {Case{0, {1, 2, 3, 4, 5, 6, 7}}, Case{2, {1, 4, 7}}, Case{255, {1}}}) {
        Rig fresh(im);
        fresh.StartShow();
        PushRange(10, 14, c.delay);
        Palette expected = picture;
        for (int frame = 1; frame <= 7; ++frame) {
            fresh.Frame();
            if (std::find(c.rotating_frames.begin(), c.rotating_frames.end(), frame) != c.rotating_frames.end())
                Rotate(expected, 10, 14);
            EXPECT_EQ(Current(fresh), expected) << "delay " << int(c.delay) << " frame " << frame;
        }
    }
}

TEST_F(CyclingTest, PopRangeRestoreBringsBackThePicturesColoursAfterACopy) {
    CopyPictureColours(10, 13, 2);
    Palette expected = picture;
    // Colours 10..12 (bytes 30..38) land on colours 2..4 (bytes 6..14): 3 colours x 3 bytes = 9,
    // the value CopyBytes records.
    for (int b = 0; b < 9; ++b) expected[6 + b] = picture[30 + b];
    EXPECT_EQ(Current(rig), expected);
    ExpectDacShows(rig, expected, 2, 5);
    EXPECT_EQ(rig.data().get(I::CopyBytes), 9);
    EXPECT_EQ(rig.data().get(I::CopyToColour), 2);

    PushRange(2, 5, 0);
    rig.Frame();
    // Restoring after one rotation must undo both that rotation and the earlier copy, since the
    // expected palette is the picture's own.
    PopRangeRestore();
    EXPECT_EQ(rig.data().get(I::LastRange), -1);
    EXPECT_EQ(Current(rig), picture);
    ExpectDacShows(rig, picture, 2, 5);
}

TEST_F(CyclingTest, PopRangeFreezesTheColoursWhereTheyStand) {
    PushRange(2, 5, 0);
    rig.Frame();
    PopRange();
    Palette expected = picture;
    Rotate(expected, 2, 5);
    rig.machine.dac().entries[3] = {};
    rig.Frame();
    rig.Frame();
    EXPECT_EQ(Current(rig), expected);
    EXPECT_EQ(rig.machine.dac().entries[3], pc::Rgb6{});  // no longer written each frame
    CopyPictureColours(40, 41, 3);                        // a copy still reaches it
    EXPECT_EQ(rig.machine.dac().entries[3], Colour(picture, 40));
}

TEST_F(CyclingTest, ACopyIntoAnActiveRangeJoinsItsRotation) {
    PushRange(2, 5, 0);
    rig.Frame();
    CopyPictureColours(20, 21, 3);
    Palette expected = picture;
    Rotate(expected, 2, 5);
    // Colour 20 (bytes 60..62) lands on colour 3 (bytes 9..11); the next rotation of 2..4 moves it
    // on to colour 2, as the check after the next frame confirms.
    for (int k = 0; k < 3; ++k) expected[9 + k] = picture[60 + k];
    EXPECT_EQ(Current(rig), expected);
    rig.Frame();
    Rotate(expected, 2, 5);
    EXPECT_EQ(Colour(expected, 2), Colour(picture, 20));
    EXPECT_EQ(Current(rig), expected);
    ExpectDacShows(rig, expected, 2, 5);
}

TEST(Cycling, ActiveColoursKeepTheirStateWhenTheTextRestarts) {
    auto im = MakeImage();
    // Pushes colours 1..3 with delay 0, shows two characters, pops without restoring and restarts.
    SetText(im, {250, 1, 4, 0, 'A', 'A', 252, 231});
    Rig rig(im);
    rig.StartShow();
    for (int frame = 0; frame < 5; ++frame) rig.Frame();  // frame 5 pops, restarts and pushes again
    Palette expected = PictureColours(im);
    // Each of the five frames rotates once; the pop in frame 5 restores nothing, so the new push
    // carries on from the rotated colours.
    for (int k = 0; k < 5; ++k) Rotate(expected, 1, 4);
    EXPECT_EQ(rig.data().get(I::LastRange), 0);
    // Index 4 is the 'A' right after the new push's operands at 1..3.
    EXPECT_EQ(rig.data().get(I::TextIndex), 4);
    EXPECT_EQ(Current(rig), expected);
    EXPECT_NE(Current(rig), PictureColours(im));
}

} // namespace
} // namespace vgaintro::test
