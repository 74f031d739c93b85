// The scroller: glyph timing, the flat shift, the pause at speed 0, the code reader.
#include <gtest/gtest.h>

#include "vgaintro/tests/test_image.hpp"

namespace vgaintro::test {
namespace {

constexpr std::size_t kWindow = 3200;  // window offset of MakeImage: row 10

// Returns row y of the scroll window as it stands in graphics memory. Each screen row is 320
// bytes, so kWindow 3200 is 10 rows down.
std::vector<std::uint8_t> WindowRow(const Rig& rig, std::size_t y) {
    const std::uint8_t* row = rig.screen() + kWindow + y * 320;
    return {row, row + 320};
}

TEST(Scroller, FirstFramesShowTheFirstGlyphEnteringAtTheRightEdge) {
    Rig rig(MakeImage());
    rig.StartShow();
    // StartShow sets ShiftCount to the glyph width, 5, so frame 1 reads a character at once.
    // TextIndex steps from 0xFFFF to 0 for 'A', and one shift of 3 brings glyph columns 0 to 2
    // (values 1 + y*16 + x) to the right edge: 1, 2, 3 in row 0 and 17, 18, 19 in row 1.
    rig.Frame();
    auto row0 = WindowRow(rig, 0), row1 = WindowRow(rig, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(row0.begin(), row0.begin() + 317), std::vector<std::uint8_t>(317, 0));
    EXPECT_EQ(std::vector<std::uint8_t>(row0.begin() + 317, row0.end()), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::vector<std::uint8_t>(row1.begin() + 317, row1.end()), (std::vector<std::uint8_t>{17, 18, 19}));
    EXPECT_EQ(rig.data().get(I::TextIndex), 0);
    EXPECT_EQ(rig.data().get(I::ShiftCount), 3);

    // Frame 2 takes no character (3 < 5 - 1); the glyph moves on and the column behind it
    // shows what the flat shift carried into the entry column (row 1's first pixels: 0).
    rig.Frame();
    row0 = WindowRow(rig, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(row0.begin() + 314, row0.end()), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(rig.data().get(I::ShiftCount), 6);
    // Frame 3 reads 231, restarts and takes byte 0 again.
    rig.Frame();
    // 231 restarts the text, so the character taken is 'A' at index 0 again and the count starts
    // over at one shift of 3.
    EXPECT_EQ(rig.data().get(I::TextIndex), 0);
    EXPECT_EQ(rig.data().get(I::ShiftCount), 3);
}

TEST(Scroller, GlyphSpacingIsTheSmallestMultipleOfTheSpeedReachingWidthMinusOne) {
    struct Case {
        std::int16_t speed;
        int spacing_px;
    };
    // A character is read once ShiftCount reaches GlyphWidth - 1, and each frame adds the speed.
    // With width 17, speed 3 reads every 6 frames (18 pixels), speed 5 every 4 frames (20 pixels)
    // and speed 16 every frame (16 pixels).
    for (const Case c : {Case{3, 18}, Case{1, 16}, Case{2, 16}, Case{4, 16}, Case{5, 20}, Case{16, 16}}) {
        auto im = MakeImage();
        L::Ref d(im.intro.data());
        d.set(I::GlyphWidth, std::uint16_t{17});
        d.set(I::ScrollSpeed, c.speed);
        // Forty 'A's before 231 make every read change TextIndex, so the comparison below catches
        // each read.
        std::vector<std::uint8_t> text(40, 'A');
        text.push_back(231);
        SetText(im, text);
        Rig rig(im);
        rig.StartShow();
        std::vector<int> read_frames;
        for (int frame = 1; frame <= 80; ++frame) {
            const auto before = rig.data().get(I::TextIndex);
            rig.Frame();
            if (rig.data().get(I::TextIndex) != before) read_frames.push_back(frame);
        }
        ASSERT_GE(read_frames.size(), 3u) << "speed " << c.speed;
        // Frame 1 always reads, because StartShow sets the count to the glyph width.
        EXPECT_EQ(read_frames[0], 1) << "speed " << c.speed;
        for (std::size_t i = 1; i < read_frames.size(); ++i)
            EXPECT_EQ((read_frames[i] - read_frames[i - 1]) * c.speed, c.spacing_px) << "speed " << c.speed;
    }
}

TEST(Scroller, FlatShiftMovesTheWholeBufferAsOneRun) {
    for (const std::int16_t speed : {1, 3, 4}) {
        auto im = MakeImage();
        L::Ref(im.intro.data()).set(I::ScrollSpeed, speed);
        Rig rig(im);
        auto d = rig.data();
        // Two buffer rows of 325 bytes each: the 320 window columns plus an entry column as wide
        // as MakeImage's 5-pixel glyphs.
        const std::size_t size = 2 * 325;
        std::uint8_t* buf = d.ptr(I::ScrollBuffer);
        // A pattern whose neighbouring bytes differ makes a shift by the wrong amount visible.
        for (std::size_t i = 0; i < size; ++i) buf[i] = static_cast<std::uint8_t>(i * 7 + 1);
        const std::vector<std::uint8_t> old(buf, buf + size);
        d.set(I::ShiftCount, std::uint8_t{0});  // no glyph due
        ScrollStep();
        std::vector<std::uint8_t> expected = old;
        // All 650 bytes move left by speed as one run. The expected buffer keeps the old values in
        // the last speed bytes.
        for (std::size_t i = 0; i + speed < size; ++i) expected[i] = old[i + speed];
        EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + size), expected) << "speed " << speed;
        // Row 0's freed entry-column bytes hold row 1's first pixels as they were.
        for (int k = 0; k < speed; ++k) EXPECT_EQ(buf[325 - speed + k], old[325 + k]);
        // With no glyph due, the step only adds the speed to the count: 0 + speed.
        EXPECT_EQ(d.get(I::ShiftCount), speed);
    }
}

TEST(Scroller, SpeedZeroHoldsTheWindowAndReadsOneCharacterPerFrame) {
    auto im = MakeImage();
    L::Ref(im.intro.data()).set(I::ScrollSpeed, std::int16_t{0});
    // Text: 'A'; code 250 with operands 1, 3, 0; 'A'; code 252; 'A'; 231. At speed 0 each frame
    // reads codes up to one character. Frame 2 takes 250 and its operands (indexes 1 to 4) and
    // then 'A' at 5; frame 3 takes 252 and 'A' at 7; frame 4 meets 231 and restarts at 0.
    SetText(im, {'A', 250, 1, 3, 0, 'A', 252, 'A', 231});
    Rig rig(im);
    rig.StartShow();
    // LastRange goes -1, 0, -1, -1: the range pushed by 250 in frame 2 is dropped by 252 in frame
    // 3.
    const std::int16_t expected_last_range[] = {-1, 0, -1, -1};
    const std::uint16_t expected_index[] = {0, 5, 7, 0};
    for (int frame = 0; frame < 4; ++frame) {
        rig.Frame();
        EXPECT_EQ(rig.data().get(I::LastRange), expected_last_range[frame]) << "frame " << frame + 1;
        EXPECT_EQ(rig.data().get(I::TextIndex), expected_index[frame]) << "frame " << frame + 1;
        // Speed 0 shifts nothing in, so the window row stays all zero in every frame.
        EXPECT_EQ(WindowRow(rig, 0), std::vector<std::uint8_t>(320, 0));
        if (frame == 1) {  // the range pushed during the pause rotated at once
            // Operands 1 and 3 cover colours 1 and 2, whose red bytes are 3 and 6. One rotation
            // swaps their picture reds, 1 and 2.
            EXPECT_EQ(rig.current(3), 2 % 64);
            EXPECT_EQ(rig.current(6), 1 % 64);
        }
    }
}

TEST(Scroller, SpeedCodesActInTheFrameThatReadsThem) {
    struct Case {
        std::int16_t speed;
        std::vector<std::uint8_t> text;
        int frames;
        std::int16_t speed_after;
        std::uint8_t shift_after;
    };
    // 242 adds 1 to the speed and 243 takes 1 away, and the new speed drives the shift of the same
    // frame. In the last case, frame 3 reads 242 twice, so 3 becomes 5 and the count starts over
    // at 5.
    const Case cases[] = {
        {0, {'A', 242, 'A', 243, 231}, 2, 1, 1},            // leaves the pause: the new glyph moves at once
        {2, {'A', 243, 'A', 242, 231}, 3, 1, 1},            // read in frame 3, that frame shifts by 1
        {3, {'A', 242, 242, 'A', 243, 243, 231}, 2, 3, 6},  // frame 2 takes no character: nothing read yet
        {3, {'A', 242, 242, 'A', 243, 243, 231}, 3, 5, 5},
    };
    for (const Case& c : cases) {
        auto im = MakeImage();
        L::Ref(im.intro.data()).set(I::ScrollSpeed, c.speed);
        SetText(im, c.text);
        Rig rig(im);
        rig.StartShow();
        for (int f = 0; f < c.frames; ++f) rig.Frame();
        EXPECT_EQ(rig.data().get(I::ScrollSpeed), c.speed_after) << "start speed " << c.speed << ", " << c.frames << " frames";
        EXPECT_EQ(rig.data().get(I::ShiftCount), c.shift_after) << "start speed " << c.speed << ", " << c.frames << " frames";
        if (c.speed == 0) {
            // The first frame out of the pause shifts by 1, bringing in glyph column 0, whose
            // value is 1.
            EXPECT_EQ(WindowRow(rig, 0)[319], 1);  // the glyph's first column came in
        }
    }
}

TEST(Scroller, OperandsThatEqualCodeValuesAreNumbers) {
    auto im = MakeImage();
    // Text: 250 with operands 231, 242, 5; 253 with operands 250, 251, 0; 'A' at index 8; 252;
    // 231. Operand bytes are taken as numbers even when they equal code values, so the frame
    // reaches 'A' and the speed stays 3.
    SetText(im, {250, 231, 242, 5, 253, 250, 251, 0, 'A', 252, 231});
    Rig rig(im);
    rig.StartShow();
    rig.Frame();
    auto d = rig.data();
    EXPECT_EQ(d.get(I::TextIndex), 8);
    EXPECT_EQ(d.get(I::ScrollSpeed), 3);
    EXPECT_EQ(d.get(I::LastRange), 0);
    EXPECT_EQ(d.get(I::RangeFirst, 0), 231);
    // 33 bytes is (242 - 231) * 3, eleven colours starting at 231.
    EXPECT_EQ(d.get(I::RangeBytes, 0), 33);
    EXPECT_EQ(d.get(I::RangeDelay, 0), 5);
    EXPECT_EQ(rig.current(0), 250 % 64);  // picture colour 250 copied to colour 0
    // The copy reaches the DAC too. Green of picture colour 250 is 250 / 2 = 125, taken modulo 64
    // as MakeImage builds it.
    EXPECT_EQ(rig.machine.dac().entries[0].g, 125 % 64);
}

TEST(Scroller, CharactersWithoutAGlyphShowTheGlyphAtOffsetZero) {
    auto im = MakeImage();
    // 'z' has no offset set in GlyphOffsets, so its offset stays 0, where MakeImage puts pixels
    // 0xA0 + y*8 + x. Row 1, columns 0 to 2 therefore give A8h, A9h, AAh.
    SetText(im, {'z', 231});
    Rig rig(im);
    rig.StartShow();
    rig.Frame();
    const auto row1 = WindowRow(rig, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(row1.begin() + 317, row1.end()), (std::vector<std::uint8_t>{0xA8, 0xA9, 0xAA}));
}

TEST(Scroller, WindowCopySkipsTheEntryColumnAndCoversItsBand) {
    auto im = MakeImage();
    // 64000 - 640 puts the two window rows on the screen's last two rows, so the band ends exactly
    // at the last screen byte.
    L::Ref(im.intro.data()).set(I::ScrollWindowOffset, std::uint16_t{64'000 - 640});  // the last two rows
    Rig rig(im);
    // Filling the screen with 0x55 marks every byte the copy does not write.
    std::memset(pc::mem(pc::kGraphicsSegment, 0), 0x55, 64'000);
    rig.StartShow();
    rig.Frame();
    // The byte before the band keeps 0x55 and the band starts with the buffer's zero. The last
    // screen byte is 1 + 16 + 2 = 19, glyph column 2 of row 1, so the copy stops just before the
    // entry column.
    EXPECT_EQ(rig.screen()[64'000 - 641], 0x55);
    EXPECT_EQ(rig.screen()[64'000 - 640], 0);
    EXPECT_EQ(rig.screen()[64'000 - 1], 19);  // row 1, glyph column 2
}

} // namespace
} // namespace vgaintro::test
