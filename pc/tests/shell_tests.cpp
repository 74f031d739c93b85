// The DOS prompt around a program: the command typed before it, the prompt after it.
#include "pc/shell.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine.hpp"
#include "pc/pc.hpp"
#include "pc/video.hpp"

namespace {

std::string row_text(const pc::Machine& m, int row) {
    pc::TextPage page;
    pc::text_page(m, page);
    std::string s;
    for (int col = 0; col < 80; ++col) s += static_cast<char>(page.at(col, row).ch);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

struct PromptCase {
    const char* what;
    const char* before;  // printed by the program before it ends
    bool graphics;       // the program ends in mode 13h
    int row;             // where the prompt lands
};

TEST(Shell, TheCommandIsTypedAtThePromptAndThePromptFollowsTheProgram) {
    const PromptCase cases[] = {
        {"the cursor at a row's start", "end\r\n", false, 1},
        {"the cursor inside a row", "end", false, 1},
        {"a graphics mode", "", true, 0},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.what);
        pc::Machine m;
        pc::Machine::Binding bind(m);
        pc::type_command(m, "vgaintro");
        EXPECT_EQ(row_text(m, 0), "C:\\VOK>vgaintro");
        EXPECT_EQ(pc::text_cursor(m).row, 1);
        EXPECT_EQ(pc::text_cursor(m).col, 0);
        m.bios_set_mode(0x03);  // the program's own screen
        if (c.graphics) m.bios_set_mode(0x13);
        for (const char* p = c.before; *p; ++p) m.bios_teletype(static_cast<std::uint8_t>(*p));
        pc::show_prompt(m);
        EXPECT_EQ(m.video_mode(), 3);
        EXPECT_EQ(row_text(m, c.row), "C:\\VOK>");
        EXPECT_EQ(pc::text_cursor(m).row, c.row);
        EXPECT_EQ(pc::text_cursor(m).col, 7);
    }
}

} // namespace
