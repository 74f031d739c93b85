/*
 * Tests how the Crt keyboard and delay routines behave in the CrtTest fixture. Set-1 scan-code
 * bytes go in through bytes(), and ReadKey/KeyPressed read them back out. A pending Ctrl-Break
 * halts the next read or screen write with exit code 255 and echoes ^C. Delay advances only the
 * PC's virtual clock.
 */
#include "console/tests/crt_fixture.hpp"

#include "pc/pc.hpp"
#include "rtl/system.hpp"

namespace {

using namespace console;

TEST_F(CrtTest, ReadKeyGivesZeroThenTheScanCodeForExtendedKeys) {
    bytes({0x1E, 0x9E});                          // a
    bytes({0xE0, 0x48, 0xE0, 0xC8});              // Up
    bytes({0x2A, 0x0F, 0x8F, 0xAA});              // Shift-Tab
    bytes({0x3B, 0xBB});                          // F1
    bytes({0x1C, 0x9C});                          // Enter
    bytes({0x4B, 0xCB});                          // keypad Left
    // Each extended key reads as 0 followed by its scan code, so Up gives 0, 72 and keypad Left
    // gives 0, 75. Plain keys give one character.
    const int want[] = {'a', 0, 72, 0, 15, 0, 59, 13, 0, 75};
    for (int w : want) {
        ASSERT_TRUE(KeyPressed());
        EXPECT_EQ(static_cast<std::uint8_t>(ReadKey()), w);
    }
    EXPECT_FALSE(KeyPressed());
}

TEST_F(CrtTest, ASecondHalfIsPendingEvenWhenTheBufferIsEmpty) {
    bytes({0xE0, 0x50, 0xE0, 0xD0});  // Down
    // The 0 is read, and the scan code waits outside the BIOS buffer.
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_EQ(m.bios_buffer_count(), 0);
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 80);
    EXPECT_FALSE(KeyPressed());
}

TEST_F(CrtTest, AKeyWordOfZeroReadsAsThree) {
    ASSERT_TRUE(m.bios_buffer_put(0x0000));
    // Cleared so that ReadKey returns a value instead of halting, as it does in the Ctrl-Break
    // tests.
    state.break_pending = false;
    EXPECT_EQ(ReadKey(), 3);
}

// Returns the exit code of the HaltRequest that op throws, or -1 when op returns normally.
int halt_code_of(void (*op)()) {
    try {
        op();
    } catch (const rtl::HaltRequest& h) {
        return h.exit_code;
    }
    return -1;
}

const std::initializer_list<std::uint8_t> kCtrlBreak = {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D};

TEST_F(CrtTest, CtrlBreakStopsTheNextReadKeyWithCaretCAndExit255) {
    GotoXY(5, 3);
    bytes({0x1E, 0x9E, 0x30, 0xB0});  // a b wait in the buffer
    bytes(kCtrlBreak);
    EXPECT_TRUE(state.break_pending);
    // The a and b still waiting in the buffer are dropped. ^C is written at column 5, row 3, and
    // the cursor moves to the start of the next row.
    EXPECT_EQ(halt_code_of([] { ReadKey(); }), 255);
    EXPECT_EQ(row_text(3, 5, 2), "^C");
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 4);
    EXPECT_EQ(m.bios_buffer_count(), 0);
    EXPECT_FALSE(state.break_pending);
}

TEST_F(CrtTest, CtrlBreakStopsTheNextScreenWriteButNotGotoOrColours) {
    bytes(kCtrlBreak);
    GotoXY(10, 10);
    TextColor(4);
    KeyPressed();
    // None of these four calls stop the run; only the Write below does.
    Delay(5);
    EXPECT_EQ(halt_code_of([] { Write("hello"); }), 255);
    EXPECT_EQ(row_text(10, 10, 5), "^C   ") << "the text itself is not written";
}

TEST_F(CrtTest, DelayBurnsVirtualTime) {
    const std::int64_t t0 = pc::now_us();
    Delay(0);
    EXPECT_EQ(pc::now_us(), t0);
    Delay(10);
    EXPECT_GE(pc::now_us() - t0, 10'000);
    // Delay(10) costs at least 10 ms but less than 11 ms of virtual time.
    EXPECT_LT(pc::now_us() - t0, 11'000);
}

} // namespace
