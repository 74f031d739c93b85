// Text mode cells as the monitor shows them: colours through the attribute controller and
// the DAC, bright backgrounds or blinking, the cursor.
#include <gtest/gtest.h>

#include "frontends/terminal/screen.hpp"
#include "frontends/terminal/terminal_frontend.hpp"
#include "frontends/terminal/text_frame.hpp"
#include "pc/machine.hpp"
#include "pc/render.hpp"

namespace frontends::term {
namespace {

void poke_cell(pc::Machine& m, int col, int row, std::uint8_t ch, std::uint8_t attr) {
    std::uint8_t* p = m.memory() + 0xB8000 + (row * 80 + col) * 2;
    p[0] = ch;
    p[1] = attr;
}

void set_crtc(pc::Machine& m, int reg, std::uint8_t v) { m.crtc().regs[static_cast<std::size_t>(reg)] = v; }

TEST(TextScreen, ColoursComeFromTheDacThroughTheAttributeController) {
    pc::Machine m;
    poke_cell(m, 0, 0, 0xC9, 0x1E);   // yellow on blue
    poke_cell(m, 79, 24, 'z', 0xF4);  // red on bright white (blinking off) / blinking red on grey
    m.attribute().blink_enabled = false;
    Screen s;
    text_screen(m, s);
    const auto colours = pc::text_colours(m);
    EXPECT_EQ(s.at(0, 0), (Cell{0xC9, colours[14], colours[1]}));
    EXPECT_EQ(s.at(79, 24), (Cell{'z', colours[4], colours[15]}));
    // A DAC change reaches the cells at once (this is how fades show).
    m.dac().entries[1] = {0, 0, 10};
    text_screen(m, s);
    EXPECT_EQ(s.at(0, 0).bg, static_cast<std::uint32_t>(pc::dac_to_8bit(10)));
}

TEST(TextScreen, BlinkingTextHidesInItsOffPhase) {
    pc::Machine m;
    m.attribute().blink_enabled = true;
    poke_cell(m, 5, 5, 'B', 0x9F);  // blinking white on blue
    Screen s;
    text_screen(m, s);
    const auto colours = pc::text_colours(m);
    EXPECT_EQ(s.at(5, 5), (Cell{'B', colours[15], colours[1]}));
    m.advance_to(pc::frame_start_ns(16));  // blinking characters toggle every 16 frames
    text_screen(m, s);
    EXPECT_EQ(s.at(5, 5), (Cell{' ', colours[1], colours[1]}));
    // The final picture of a run never catches text in its off phase.
    text_screen(m, s, false);
    EXPECT_EQ(s.at(5, 5).glyph, 'B');
}

TEST(TextScreen, CursorPlaceShapeAndHiding) {
    pc::Machine m;
    const int loc = 15 * 80;  // column 1, row 16
    set_crtc(m, 0x0E, static_cast<std::uint8_t>(loc >> 8));
    set_crtc(m, 0x0F, static_cast<std::uint8_t>(loc & 0xFF));
    set_crtc(m, 0x0A, 0x06);
    set_crtc(m, 0x0B, 0x07);
    Screen s;
    text_screen(m, s);
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(s.cursor_row, 15);
    EXPECT_EQ(s.cursor_col, 0);
    EXPECT_EQ(s.cursor_style, CursorStyle::Underline);
    set_crtc(m, 0x0A, 0x00);
    set_crtc(m, 0x0B, 0x0F);
    text_screen(m, s);
    EXPECT_EQ(s.cursor_style, CursorStyle::Block);
    set_crtc(m, 0x0A, 0x20);  // bit 5: cursor off
    text_screen(m, s);
    EXPECT_FALSE(s.cursor_visible);
    set_crtc(m, 0x0A, 0x0E);  // start below end: no cursor either
    set_crtc(m, 0x0B, 0x0D);
    text_screen(m, s);
    EXPECT_FALSE(s.cursor_visible);
    set_crtc(m, 0x0A, 0x06);
    set_crtc(m, 0x0E, 0x10);  // past the 2000 cells
    text_screen(m, s);
    EXPECT_FALSE(s.cursor_visible);
}

TEST(TextScreen, StartAddressMovesThePage) {
    pc::Machine m;
    poke_cell(m, 0, 1, 'S', 0x07);
    set_crtc(m, 0x0D, 80);  // start at the second row
    Screen s;
    text_screen(m, s);
    EXPECT_EQ(s.at(0, 0).glyph, 'S');
}

TEST(TooSmall, MessageNamesBothSizes) {
    const std::string msg = too_small_message({79, 24});
    EXPECT_NE(msg.find("80x25"), std::string::npos) << msg;
    EXPECT_NE(msg.find("79x24"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("vokapp"), std::string::npos) << "the runner names the program";
}

// While running: every line fits the terminal, nothing is cut off, the program is named
// once, and it says that the program goes on.
TEST(TooSmall, RunningMessageIsWrappedToTheWidth) {
    for (const int cols : {70, 40, 12, 5}) {
        SCOPED_TRACE(cols);
        const std::string msg = shrunk_message("vokapp", {cols, 20});
        std::string joined;
        std::size_t at = 0;
        while (at <= msg.size()) {
            std::size_t end = msg.find("\r\n", at);
            if (end == std::string::npos) end = msg.size();
            const std::string line = msg.substr(at, end - at);
            EXPECT_LE(line.size(), static_cast<std::size_t>(cols)) << line;
            joined += line;
            at = end + 2;
        }
        EXPECT_EQ(msg.find("start again"), std::string::npos) << msg;
        if (cols >= 12) {  // narrower, words are cut
            EXPECT_NE(msg.find("goes"), std::string::npos) << msg;
            EXPECT_EQ(msg.rfind("vokapp", 0), 0u);
            EXPECT_NE(msg.find(std::to_string(cols) + "x20"), std::string::npos) << msg;
        }
    }
}

} // namespace
} // namespace frontends::term
