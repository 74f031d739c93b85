/*
 * Checks the VGA model through the calls a program makes: DAC index and red-green-blue sequencing
 * on 3C7h, 3C8h and 3C9h, the 6-to-8-bit levels, the EGA and default VGA palettes, BIOS mode sets,
 * the CRTC overflow bits, cursor, blink and DAC block services, teletype output, DOS string output
 * and exit. The fixture tests drive the machine with free pc:: calls and read the results back
 * from its Machine; the level and palette tests need no machine.
 */
#include <gtest/gtest.h>

#include "pc/machine.hpp"
#include "pc/palettes.hpp"

namespace {

// Each test gets a fresh machine, and the tests rely on the binding so that the free pc:: calls
// below act on m.
struct VgaTest : ::testing::Test {
    pc::Machine m;
    pc::Machine::Binding bind{m};
};

TEST_F(VgaTest, DacWriteSequenceAutoIncrementsAndKeepsSixBits) {
    pc::outp(0x3C8, 254);
    // Nine writes fill three entries: 1, 2, 3 go to 254; 0xFF and 0x40 keep their low six bits, 63
    // and 0, so 255 gets 63, 0, 63; then 7, 8, 9 go to the entry after 255.
    for (std::uint8_t v : {1, 2, 3, 0xFF, 0x40, 63, 7, 8, 9}) pc::outp(0x3C9, v);
    EXPECT_EQ(m.dac().entries[254], (pc::Rgb6{1, 2, 3}));
    EXPECT_EQ(m.dac().entries[255], (pc::Rgb6{63, 0, 63}));
    EXPECT_EQ(m.dac().entries[0], (pc::Rgb6{7, 8, 9}));  // the index wraps
}

TEST_F(VgaTest, DacReadSequenceReturnsWhatWasWritten) {
    pc::outp(0x3C8, 10);
    for (std::uint8_t v : {11, 22, 33, 44, 55, 60}) pc::outp(0x3C9, v);
    // Setting the read index restarts at red, and every third read moves the index on, so six
    // reads give entry 10 and then entry 11.
    pc::outp(0x3C7, 10);
    std::vector<int> got;
    for (int i = 0; i < 6; ++i) got.push_back(pc::inp(0x3C9));
    EXPECT_EQ(got, (std::vector<int>{11, 22, 33, 44, 55, 60}));
}

TEST_F(VgaTest, NewWriteIndexRestartsAtRed) {
    pc::outp(0x3C8, 5);
    // Only red of entry 5 is sent; the next index write resets the phase, so 4, 5, 6 land as red,
    // green and blue of entry 6.
    pc::outp(0x3C9, 1);
    pc::outp(0x3C8, 6);
    for (std::uint8_t v : {4, 5, 6}) pc::outp(0x3C9, v);
    EXPECT_EQ(m.dac().entries[6], (pc::Rgb6{4, 5, 6}));
}

TEST(DacLevels, SixToEightBitRoundsForEveryLevel) {
    for (int v = 0; v < 64; ++v) {
        const int expect = static_cast<int>(v * 255.0 / 63.0 + 0.5);
        EXPECT_EQ(pc::dac_to_8bit(static_cast<std::uint8_t>(v)), expect) << "level " << v;
    }
    EXPECT_EQ(pc::dac_to_8bit(21), 85);
    EXPECT_EQ(pc::dac_to_8bit(42), 170);
    EXPECT_EQ(pc::dac_to_8bit(63), 255);
}

TEST(Palettes, EgaPaletteEveryEntry) {
    const auto& p = pc::ega_palette();
    for (int i = 0; i < 64; ++i) {
        // Bits 0, 1 and 2 add 42 to blue, green and red, and bits 3, 4 and 5 add 21 to them: 57
        // (binary 111001) gives 21, 21, 63.
        const int r = ((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21;
        const int g = ((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21;
        const int b = (i & 1) * 42 + ((i >> 3) & 1) * 21;
        EXPECT_EQ(p[static_cast<std::size_t>(i)], (pc::Rgb6{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                                            static_cast<std::uint8_t>(b)})) << "entry " << i;
    }
    EXPECT_EQ(p[20], (pc::Rgb6{42, 21, 0}));  // brown, text colour 6
}

TEST(Palettes, VgaDefaultPaletteLandmarks) {
    const auto& p = pc::vga_default_palette();
    struct Case { int index; pc::Rgb6 rgb; };
    const Case cases[] = {
        {0, {0, 0, 0}},     {6, {42, 21, 0}},    {15, {63, 63, 63}}, {16, {0, 0, 0}},
        {23, {24, 24, 24}}, {31, {63, 63, 63}},  {32, {0, 0, 63}},   {36, {63, 0, 63}},
        {40, {63, 0, 0}},   {44, {63, 63, 0}},   {48, {0, 63, 0}},   {52, {0, 63, 63}},
        {55, {0, 16, 63}},  {56, {31, 31, 63}},  {80, {45, 45, 63}}, {103, {45, 49, 63}},
        {104, {0, 0, 28}},  {128, {14, 14, 28}}, {152, {20, 20, 28}}, {176, {0, 0, 16}},
        {200, {8, 8, 16}},  {224, {11, 11, 16}}, {247, {11, 12, 16}}, {248, {0, 0, 0}},
        {255, {0, 0, 0}}};
    for (const auto& c : cases) EXPECT_EQ(p[static_cast<std::size_t>(c.index)], c.rgb) << "entry " << c.index;
    for (int i = 32; i < 248; ++i) {  // every ring is a closed loop of single-step moves
        const auto& a = p[static_cast<std::size_t>(i)];
        // The next entry in the same block of 24, wrapping from its last back to its first: for i
        // = 55 that is entry 32, and {0, 16, 63} against {0, 0, 63} differs only in green.
        const auto& b = p[static_cast<std::size_t>(32 + (i - 32) / 24 * 24 + (i - 32 + 1) % 24)];
        const int changed = (a.r != b.r) + (a.g != b.g) + (a.b != b.b);
        EXPECT_EQ(changed, 1) << "entry " << i;
    }
}

TEST_F(VgaTest, ModeSetsLoadTheirPaletteMemoryAndCrtc) {
    pc::Regs r;
    r.ax = 0x0013;
    pc::int10(r);
    EXPECT_EQ(m.video_mode(), 0x13);
    EXPECT_EQ(m.dac().entries, pc::vga_default_palette());
    // 0x3FF is beyond the 400 scan lines, so no split shows.
    EXPECT_EQ(m.crtc().line_compare(), 0x3FF);
    EXPECT_EQ(m.crtc().start_address(), 0);
    EXPECT_EQ(m.graphics_memory()[1234], 0);
    pc::mem(0xB800, 0)[0] = 'X';
    r.ax = 0x0003;
    pc::int10(r);
    EXPECT_EQ(m.video_mode(), 3);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(m.dac().entries[static_cast<std::size_t>(i)], pc::ega_palette()[static_cast<std::size_t>(i)]);
    EXPECT_EQ(pc::peekw(0xB800, 0), 0x0720);
    EXPECT_EQ(pc::peekw(0xB800, 0x7FFE), 0x0720);  // past the visible page too
    EXPECT_EQ(m.bios_cursor_shape(), 0x0607);
    EXPECT_EQ(m.crtc().line_compare(), 0x3FF);
    EXPECT_TRUE(m.attribute().blink_enabled);
}

TEST_F(VgaTest, CrtcLineCompareOverflowBits) {
    // The low byte of a 16-bit write to 3D4h selects the register and the high byte is its data.
    auto write = [](std::uint8_t index, std::uint8_t value) { pc::outpw(0x3D4, static_cast<std::uint16_t>(value << 8 | index)); };
    write(0x18, 0x90);
    write(0x07, 0x1F);   // bit 4: line compare bit 8
    write(0x09, 0x0F);   // bit 6 clear: bit 9 off
    // 0x90 from 18h plus 0x100 from bit 4 of 07h; clearing that bit below leaves 0x090.
    EXPECT_EQ(m.crtc().line_compare(), 0x190);
    write(0x07, 0x0F);
    EXPECT_EQ(m.crtc().line_compare(), 0x090);
    write(0x0C, 0x7F);
    write(0x0D, 0xFF);
    EXPECT_EQ(m.crtc().start_address(), 0x7FFF);
    pc::outp(0x3D4, 0x0C);
    EXPECT_EQ(pc::inp(0x3D5), 0x7F);
}

TEST_F(VgaTest, CursorServicesAndBlinkToggle) {
    pc::Regs r;
    r.ax = 0x0100;
    // CH bit 5 ends up as the cursor-off bit of CRTC register 0Ah.
    r.cx = 0x2000;
    pc::int10(r);
    EXPECT_TRUE(m.crtc().cursor_hidden());
    r = {};
    r.ax = 0x0300;
    pc::int10(r);
    EXPECT_EQ(r.cx, 0x2000);
    r = {};
    r.ax = 0x0200;
    r.dx = 0x0F00;  // row 15, column 0
    pc::int10(r);
    EXPECT_EQ(m.crtc().cursor_location(), 15 * 80);
    r = {};
    r.ax = 0x1003;
    r.bx = 0;
    pc::int10(r);
    EXPECT_FALSE(m.attribute().blink_enabled);
    r.bx = 1;
    pc::int10(r);
    EXPECT_TRUE(m.attribute().blink_enabled);
}

TEST_F(VgaTest, DacBlockServicesUseEsDxAndTakeAFrame) {
    std::uint8_t* table = pc::mem(0x2000, 0);
    // Every byte is below 64, so the six-bit DAC keeps each one and the 1017h read-back can match
    // byte for byte.
    for (int i = 0; i < 768; ++i) table[i] = static_cast<std::uint8_t>(i % 64);
    pc::Regs r;
    r.ax = 0x1012;
    r.bx = 0;
    r.cx = 256;
    r.es = 0x2000;
    r.dx = 0;
    const auto frames = m.frames();
    pc::int10(r);
    EXPECT_EQ(m.frames(), frames + 1);
    EXPECT_EQ(m.dac().entries[1], (pc::Rgb6{3, 4, 5}));
    r.ax = 0x1017;
    r.es = 0x3000;
    pc::int10(r);
    EXPECT_EQ(std::vector<std::uint8_t>(pc::mem(0x3000, 0), pc::mem(0x3000, 0) + 768),
              std::vector<std::uint8_t>(table, table + 768));
}

TEST_F(VgaTest, TeletypeControlCodesAndScrolling) {
    auto tty = [](char c) {
        pc::Regs r;
        r.ax = static_cast<std::uint16_t>(0x0E00 | static_cast<unsigned char>(c));
        pc::int10(r);
    };
    // A and B go to columns 0 and 1, backspace returns to column 1 where C replaces B, then
    // carriage return and line feed put D at row 1, byte 160.
    for (char c : std::string("AB\bC\r\nD")) tty(c);
    EXPECT_EQ(pc::mem(0xB800, 0)[0], 'A');
    EXPECT_EQ(pc::mem(0xB800, 0)[2], 'C');  // backspace moved back, erased nothing
    EXPECT_EQ(pc::mem(0xB800, 160)[0], 'D');
    pc::mem(0xB800, 160 * 24)[0] = 'Z';
    // From row 1, 23 line feeds reach row 24 and the last one scrolls; a line feed keeps the
    // column, still 1 after D.
    for (int i = 0; i < 24; ++i) tty('\n');
    EXPECT_EQ(pc::mem(0xB800, 160 * 23)[0], 'Z');  // scrolled up one line
    EXPECT_EQ(pc::mem(0xB800, 160 * 24)[0], ' ');
    EXPECT_EQ(m.crtc().cursor_location(), 24 * 80 + 1);
}

TEST_F(VgaTest, DosStringOutputStopsAtDollarAndExitThrows) {
    // Two line-feed and carriage-return pairs reach row 2, h and i follow, and the '$' ends the
    // output.
    const char text[] = "\n\r\n\rhi$ignored";
    std::copy(std::begin(text), std::end(text), pc::mem(0x2000, 0));
    pc::Regs r;
    r.ax = 0x0900;
    r.ds = 0x2000;
    pc::int21(r);
    EXPECT_EQ(m.crtc().cursor_location(), 2 * 80 + 2);
    EXPECT_EQ(pc::mem(0xB800, 320)[0], 'h');
    EXPECT_EQ(pc::mem(0xB800, 324)[0], ' ');
    r.ax = 0x4C07;
    try {
        pc::int21(r);
        FAIL() << "no exit";
    } catch (const pc::Terminated& t) {
        EXPECT_EQ(t.exit_code, 7);
    }
}

} // namespace
