// Screen and state dumps.
#include "frontends/dumps.hpp"


#include "hostio/hostio.hpp"
#include "pc/machine.hpp"

namespace frontends {
namespace {

// Mode 13h is read as 320x200 at one byte per pixel; any other mode is dumped as an 80x25 text
// page.
constexpr std::uint8_t kMode13h = 0x13;
// 80 columns by 25 rows, two bytes per cell (character and attribute): 4000 bytes.
constexpr std::size_t kTextPageBytes = 80 * 25 * 2;
constexpr std::size_t kTextMemoryBytes = 0x8000;  // B800h..BFFFh
constexpr std::size_t kGraphicsBytes = 320 * 200;

void append_bool(std::string& s, bool v) { s += v ? "true" : "false"; }

} // namespace

std::vector<std::uint8_t> screen_bytes(const pc::Machine& m) {
    // In mode 13h the whole graphics buffer is returned as is, and the CRTC start address is not
    // applied.
    if (m.video_mode() == kMode13h)
        return {m.graphics_memory(), m.graphics_memory() + kGraphicsBytes};
    // The CRTC start address counts character cells in text modes; the page wraps at the
    // end of the 32 KiB text window.
    std::vector<std::uint8_t> out(kTextPageBytes);
    // Cells become bytes by doubling. Example: a start of 16000 cells gives byte 32000, so page
    // byte 768 reads offset (32000 + 768) % 32768 = 0.
    const std::size_t start = static_cast<std::size_t>(m.crtc().start_address()) * 2;
    for (std::size_t i = 0; i < kTextPageBytes; ++i)
        out[i] = m.text_memory()[(start + i) % kTextMemoryBytes];
    return out;
}

std::string state_json(const pc::Machine& m, const RunStatus& status) {
    const pc::Crtc& crtc = m.crtc();
    // The cursor location is a linear cell index. With 80 columns, location 165 gives col 165 % 80
    // + 1 = 6 and row 165 / 80 + 1 = 3, both counted from 1.
    const unsigned location = crtc.cursor_location();
    const unsigned columns = m.text_columns();
    std::string s = "{\n";
    // The exit code is optional; when there is none the field is written as JSON null.
    s += "  \"exit_code\": " + (status.exit_code ? std::to_string(*status.exit_code) : "null") + ",\n";
    s += "  \"ended_by\": \"" + status.ended_by + "\",\n";
    // Virtual time in nanoseconds, truncated to whole milliseconds.
    s += "  \"virtual_ms\": " + std::to_string(m.now_ns() / 1'000'000) + ",\n";
    s += "  \"frames\": " + std::to_string(m.frames()) + ",\n";
    s += "  \"video_mode\": " + std::to_string(m.video_mode()) + ",\n";
    s += "  \"cursor\": {\"col\": " + std::to_string(location % columns + 1) +
         ", \"row\": " + std::to_string(location / columns + 1) +
         ", \"shape\": " + std::to_string(m.bios_cursor_shape()) + ", \"hidden\": ";
    append_bool(s, crtc.cursor_hidden());
    s += "},\n  \"blink\": ";
    append_bool(s, m.attribute().blink_enabled);
    s += ",\n  \"dac\": [";
    const auto& entries = m.dac().entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Eight DAC entries go on each line, with a space between entries on a line. A comma
        // follows every entry but the last, so the array stays valid JSON.
        if (i % 8 == 0) s += "\n    ";
        else s += ' ';
        s += '[' + std::to_string(entries[i].r) + ',' + std::to_string(entries[i].g) + ',' +
             std::to_string(entries[i].b) + ']';
        if (i + 1 < entries.size()) s += ',';
    }
    s += "\n  ],\n";
    s += "  \"crtc\": {\"start_address\": " + std::to_string(crtc.start_address()) +
         ", \"line_compare\": " + std::to_string(crtc.line_compare()) + "}\n";
    s += "}\n";
    return s;
}

bool write_file(const std::string& path, const void* data, std::size_t size, std::string& error) {
    // Passes straight through to hostio, which fills error when it returns false.
    return hostio::write_file(path, data, size, error);
}

} // namespace frontends
