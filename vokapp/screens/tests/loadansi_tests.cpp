// LoadAnsi on an emulated PC: the whole image goes to B800:0000 in one copy, nothing
// else of the machine changes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/machine.hpp"
#include "vokapp/screens/loadansi.hpp"

namespace {

struct Shown {
    std::uint8_t which;
    const std::uint8_t* image;
};

class LoadAnsiTest : public ::testing::Test {
protected:
    pc::Machine machine;
    pc::Machine::Binding binding{machine};
    std::uint8_t* text() { return machine.memory() + 0xB8000; }

    void scribble()
    {
        // Junk over the whole 32 KiB of colour text memory.
        for (int i = 0; i < 0x8000; ++i)
            text()[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
};

TEST_F(LoadAnsiTest, CopiesAll8000BytesAndNothingMore)
{
    for (const Shown s : {Shown{1, INTRO}, Shown{2, Screen1}, Shown{3, Screen2}, Shown{4, EndScrn}}) {
        SCOPED_TRACE(int(s.which));
        scribble();
        LoadAnsi(s.which);
        EXPECT_EQ(std::memcmp(text(), s.image, 8000), 0);
        // Rows 26-50 land behind the visible page: blanks.
        for (int i = 4000; i < 8000; i += 2)
            ASSERT_EQ(text()[i], ' ') << i;
        for (int i = 8000; i < 0x8000; ++i)
            ASSERT_EQ(text()[i], static_cast<std::uint8_t>(i * 7 + 3)) << i;
    }
}

TEST_F(LoadAnsiTest, ShowingAgainErasesWhatWasDrawnOver)
{
    LoadAnsi(2);
    // A field typed over the handle slot and a character in the bottom-right cell.
    const char* typed = "Night Owl";
    for (int i = 0; typed[i] != 0; ++i) {
        text()[(5 * 80 + 15 + i) * 2] = static_cast<std::uint8_t>(typed[i]);
        text()[(5 * 80 + 15 + i) * 2 + 1] = 0x8F;
    }
    text()[3998] = 'Z';
    LoadAnsi(3);
    LoadAnsi(2);
    EXPECT_EQ(std::memcmp(text(), Screen1, 8000), 0);
}

TEST_F(LoadAnsiTest, LeavesCursorModeAndPaletteAlone)
{
    pc::Regs r{};
    r.ax = 0x0200;  // set cursor position: row 9, column 33 (0-based)
    r.dx = 0x0921;
    pc::int10(r);
    r = {};
    r.ax = 0x0100;  // cursor shape: hidden
    r.cx = 0x2000;
    pc::int10(r);
    machine.dac().entries[7] = {1, 2, 3};
    const std::vector<std::uint8_t> bios_data(machine.memory() + 0x400, machine.memory() + 0x500);
    const auto crtc_before = machine.crtc().regs;
    const auto dac_before = machine.dac().entries;

    for (std::uint8_t which = 1; which <= 4; ++which)
        LoadAnsi(which);

    EXPECT_EQ(std::memcmp(bios_data.data(), machine.memory() + 0x400, bios_data.size()), 0);
    EXPECT_EQ(crtc_before, machine.crtc().regs);
    for (std::size_t i = 0; i < dac_before.size(); ++i) {
        EXPECT_EQ(dac_before[i].r, machine.dac().entries[i].r) << i;
        EXPECT_EQ(dac_before[i].g, machine.dac().entries[i].g) << i;
        EXPECT_EQ(dac_before[i].b, machine.dac().entries[i].b) << i;
    }
    EXPECT_EQ(machine.video_mode(), 3);
}

TEST_F(LoadAnsiTest, UnknownImageNumbersLeaveTheScreenAlone)
{
    for (int which : {0, 5, 255}) {
        scribble();
        std::vector<std::uint8_t> before(text(), text() + 0x8000);
        LoadAnsi(static_cast<std::uint8_t>(which));
        EXPECT_EQ(std::memcmp(before.data(), text(), before.size()), 0) << which;
    }
}

} // namespace
