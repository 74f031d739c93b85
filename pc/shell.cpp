/*
 * Writes the shell's prompt and command line through the BIOS teletype, one byte at a time, so
 * cursor moves and scrolling follow the BIOS.
 */
#include "pc/shell.hpp"

#include "pc/bios_data.hpp"
#include "pc/machine.hpp"

namespace pc {
namespace {

void print(Machine& m, std::string_view text) {
    for (char c : text) m.bios_teletype(static_cast<std::uint8_t>(c));
}

} // namespace

void type_command(Machine& m, std::string_view command) {
    print(m, kShellPrompt);
    print(m, command);
    print(m, "\r\n");
}

void show_prompt(Machine& m) {
    // Modes above 3 are graphics, and the prompt needs text mode 3.
    if (m.video_mode() > 3) m.bios_set_mode(0x03);
    // DOS writes where the BIOS keeps the cursor.
    if ((m.bda_word(bda::kCursorPos) & 0xFF) != 0) print(m, "\r\n");
    print(m, kShellPrompt);
}

} // namespace pc
