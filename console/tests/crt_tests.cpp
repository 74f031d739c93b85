/*
 * Exercises the console through the CrtTest fixture, reading results back from the machine's text
 * memory, cursor and video mode. The cases cover the attribute bit rules, Init's start-up
 * attribute and mode switch, control codes and wrapping. They also cover GotoXY clipping,
 * scrolling and ClrScr.
 */
#include "console/tests/crt_fixture.hpp"

#include "pc/pc.hpp"

namespace {

using namespace console;

TEST_F(CrtTest, TextColorAndTextBackgroundSetTheirBitsOnly) {
    struct Case {
        std::uint8_t start;
        bool background;
        std::uint8_t arg;
        std::uint8_t want;
    };
    // Worked rows: start 70h with colour 31 gives 70h | 0Fh | 80h = FFh. Start 5Ah with background
    // 15 keeps only 15 & 7 = 7, giving 7Ah.
    const Case cases[] = {
        {0x07, false, 15, 0x0F},  {0x17, false, 4, 0x14},    {0x87, false, 3, 0x03},
        {0x07, false, 15 + 128, 0x8F}, {0x07, false, 16, 0x80}, {0x70, false, 31, 0xFF},
        {0x07, true, 0, 0x07},    {0x07, true, 7, 0x77},     {0x8F, true, 0, 0x8F},
        {0x8F, true, 7, 0xFF},    {0x0F, true, 9, 0x1F},     {0x5A, true, 15, 0x7A},
    };
    for (const Case& c : cases) {
        state.text_attr = c.start;
        if (c.background) TextBackground(c.arg); else TextColor(c.arg);
        EXPECT_EQ(TextAttr(), c.want) << "start " << int(c.start) << (c.background ? " background " : " color ")
                                      << int(c.arg);
    }
    // Both orders of the bright-background idiom give the same byte.
    state.text_attr = 0;
    // From 0, TextColor(143) gives 8Fh and TextBackground(0) leaves it. From 4Eh, the other order
    // gives 0Eh and then 8Fh.
    TextColor(15 + 128);
    TextBackground(8 - 8);
    const std::uint8_t a = TextAttr();
    state.text_attr = 0x4E;
    TextBackground(0);
    TextColor(15 + 128);
    EXPECT_EQ(TextAttr(), a);
}

TEST_F(CrtTest, InitTakesTheAttributeUnderTheCursorWithoutBlinkAndFixesOddModes) {
    // Stores 'A' with attribute 9Eh at 0-based column 5, row 3, which is where GotoXY(6, 4) puts
    // the cursor.
    pc::pokew(pc::kTextSegment, (3 * 80 + 5) * 2, 0x9E41);
    GotoXY(6, 4);
    Init();
    EXPECT_EQ(TextAttr(), 0x1E);
    TextColor(2);
    TextMode(3);
    EXPECT_EQ(TextAttr(), 0x1E) << "TextMode brings back the start-up attribute";

    pc::Regs r;
    // Mode 13h is not a text mode, so the next Init switches to mode 3.
    r.ax = 0x0013;
    pc::int10(r);
    Init();
    EXPECT_EQ(m.video_mode(), 3);
}

TEST_F(CrtTest, WritesStoreInTextAttrAndObeyControlCodes) {
    ClrScr();
    TextColor(14);
    TextBackground(1);
    GotoXY(79, 3);
    // B lands in column 80, and the wrap leaves the cursor at column 1 of the next row.
    Write("AB");
    EXPECT_EQ(ch(79, 3), 'A');
    EXPECT_EQ(ch(80, 3), 'B');
    EXPECT_EQ(attr(80, 3), 0x1E);
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 4);

    GotoXY(1, 5);
    // Backspace at column 1 stays put and the bell writes nothing. Then y overwrites x, the line
    // feed keeps column 2 for z, and the carriage return sends w to column 1.
    Write("\b\x07x\by\nz\rw");
    EXPECT_EQ(row_text(5, 1, 2), "y ");
    EXPECT_EQ(row_text(6, 1, 3), "wz ");
    EXPECT_EQ(WhereX(), 2);
    EXPECT_EQ(WhereY(), 6);

    GotoXY(1, 7);
    // Bytes other than 7, 8, 10 and 13 are stored as glyphs, 0 included.
    Write(std::string_view("\x00\x01\x1b\xff", 4));
    EXPECT_EQ(ch(1, 7), 0x00);
    EXPECT_EQ(ch(2, 7), 0x01);
    EXPECT_EQ(ch(3, 7), 0x1B);
    EXPECT_EQ(ch(4, 7), 0xFF);
}

TEST_F(CrtTest, GotoXYOutsideTheScreenDoesNothing) {
    GotoXY(10, 10);
    const std::pair<int, int> outside[] = {{0, 5}, {5, 0}, {81, 5}, {5, 26}, {0, 0}, {255, 255}};
    for (auto [x, y] : outside) {
        GotoXY(std::uint8_t(x), std::uint8_t(y));
        EXPECT_EQ(WhereX(), 10) << x << "," << y;
        EXPECT_EQ(WhereY(), 10) << x << "," << y;
    }
    GotoXY(80, 25);
    EXPECT_EQ(WhereX(), 80);
    EXPECT_EQ(WhereY(), 25);
}

TEST_F(CrtTest, WritingPastTheBottomRightScrollsWithABlankLineInTextAttr) {
    TextColor(7);
    TextBackground(0);
    ClrScr();
    GotoXY(1, 1);
    Write("top");
    GotoXY(1, 2);
    Write("second");
    TextColor(15);
    TextBackground(4);
    GotoXY(80, 25);
    // Z fills the last cell and the wrap runs past row 25, so the screen scrolls. Row 2 moves to
    // row 1, Z moves to row 24, and the new row takes 4Fh.
    Write("Z");
    EXPECT_EQ(row_text(1, 1, 6), "second");
    EXPECT_EQ(ch(80, 24), 'Z');
    for (int x = 1; x <= 80; ++x) {
        EXPECT_EQ(ch(x, 25), ' ');
        EXPECT_EQ(attr(x, 25), 0x4F);
    }
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 25);

    Write("\n");
    EXPECT_EQ(ch(80, 23), 'Z') << "line feed on row 25 scrolls as well";
    EXPECT_EQ(WhereY(), 25);
}

TEST_F(CrtTest, ClrScrFillsWithTextAttrAndHomesTheCursor) {
    // 7 + 128 gives 87h, and background 3 then makes B7h.
    TextColor(7 + 128);
    TextBackground(3);
    GotoXY(40, 12);
    ClrScr();
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            ASSERT_EQ(ch(x, y), ' ');
            ASSERT_EQ(attr(x, y), 0xB7);
        }
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
}

} // namespace
