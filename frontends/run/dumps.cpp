// Screen and state dumps.
#include "frontends/run/dumps.hpp"

#include "hostio/hostio.hpp"
#include "pc/machine.hpp"
#include "pc/video.hpp"

namespace frontends {
namespace {

void append_bool(std::string& s, bool v) { s += v ? "true" : "false"; }

void append_string(std::string& s, const std::string& v) {
    s += '"';
    for (const char c : v) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (u < 0x20) {
            static const char* const kHex = "0123456789abcdef";
            s += "\\u00";
            s += kHex[u >> 4];
            s += kHex[u & 15];
        } else {
            s += c;
        }
    }
    s += '"';
}

} // namespace

std::vector<std::uint8_t> screen_bytes(const pc::Machine& m) {
    // In graphics mode the copy is exactly kGraphicsBytes of graphics memory. Otherwise it is the
    // visible text page.
    if (pc::graphics_mode(m)) return {m.graphics_memory(), m.graphics_memory() + pc::kGraphicsBytes};
    const auto page = pc::text_page_bytes(m);
    return {page.begin(), page.end()};
}

// Builds the JSON by hand in a fixed key order. The status object is appended only when a
// companion is given.
std::string state_json(const pc::Machine& m, const RunStatus& status, const StatusLines* companion) {
    const pc::Crtc& crtc = m.crtc();  // start address and line compare, as stored
    // The cursor's linear location becomes 1-based column and row. With 80 columns, location 165
    // gives column 6, row 3.
    const pc::TextCursor cursor = pc::text_cursor(m);
    std::string s = "{\n";
    // exit_code is written as null while the run has none.
    s += "  \"exit_code\": " + (status.exit_code ? std::to_string(*status.exit_code) : "null") + ",\n";
    s += "  \"ended_by\": \"" + status.ended_by + "\",\n";
    s += "  \"virtual_ms\": " + std::to_string(m.now_ns() / 1'000'000) + ",\n";
    s += "  \"frames\": " + std::to_string(m.frames()) + ",\n";
    s += "  \"video_mode\": " + std::to_string(m.video_mode()) + ",\n";
    // Where the program put the cursor, as the BIOS counts: from the start of text memory.
    s += "  \"cursor\": {\"col\": " + std::to_string(cursor.location % pc::kTextColumns + 1) +
         ", \"row\": " + std::to_string(cursor.location / pc::kTextColumns + 1) +
         ", \"shape\": " + std::to_string(m.bios_cursor_shape()) + ", \"hidden\": ";
    append_bool(s, cursor.switched_off);
    s += "},\n  \"blink\": ";
    append_bool(s, m.attribute().blink_enabled);
    s += ",\n  \"dac\": [";
    const auto& entries = m.dac().entries;
    // DAC entries are written eight to a line, with a comma after each but the last.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i % 8 == 0) s += "\n    ";
        else s += ' ';
        s += '[' + std::to_string(entries[i].r) + ',' + std::to_string(entries[i].g) + ',' +
             std::to_string(entries[i].b) + ']';
        if (i + 1 < entries.size()) s += ',';
    }
    s += "\n  ],\n";
    s += "  \"crtc\": {\"start_address\": " + std::to_string(crtc.start_address()) +
         ", \"line_compare\": " + std::to_string(crtc.line_compare()) + "}";
    if (companion != nullptr) {
        s += ",\n  \"status\": {\"title\": ";
        append_string(s, companion->title);
        s += ", \"screen\": ";
        append_string(s, companion->screen);
        s += "}";
    }
    s += "\n";
    s += "}\n";
    return s;
}

// Passes straight through to hostio::write_file.
bool write_file(const std::string& path, const void* data, std::size_t size, std::string& error) {
    return hostio::write_file(path, data, size, error);
}

} // namespace frontends
