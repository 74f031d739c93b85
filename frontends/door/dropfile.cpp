/*
 * Reads a DOOR32.SYS drop file. read_door32 loads at most 64 KiB of a regular file through hostio
 * and hands the bytes to parse_door32. parse_door32 splits the text into lines and reads four of
 * them by their 1-based number through number, which trims, parses and range-checks each one.
 * Every failure is raised as a DropFileError. read_door32 puts the path in front of the parser's
 * message, and quoted keeps any bytes taken from the file printable in those messages.
 */
#include "frontends/door/dropfile.hpp"

#include <charconv>
#include <vector>

#include "hostio/hostio.hpp"

namespace frontends::door {
namespace {

constexpr std::size_t kMaxDropFileBytes = 64 * 1024;
constexpr std::size_t kLinesNeeded = 10;

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // Only one CR is taken off, so CR LF and LF endings give the same line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // A last line without a newline is still kept, but text ending in a newline adds no empty
        // line, because the loop stops on empty text: "1\r\n2" gives "1","2", while "1\n" gives
        // only "1".
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// What a line holds, for a message to the board's log or the sysop's screen: printable
// ASCII as it is, any other byte as \xNN, so that a control character in the file cannot
// act on the terminal that shows the message.
std::string quoted(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b <= 0x7E) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

// n is 1-based, as in the file's layout, and the caller must already have checked that lines has
// at least n entries.
int number(const std::vector<std::string_view>& lines, std::size_t n, const char* what, int lowest, int highest) {
    const std::string_view s = trimmed(lines[n - 1]);
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Rejects an empty line, trailing junk ("12x" leaves end at 'x'), overflow (ec is set) and any
    // value outside lowest..highest. Only the first 40 bytes of the line are quoted.
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || v < lowest || v > highest)
        throw DropFileError{"line " + std::to_string(n) + " (" + what + ") is '" + quoted(s.substr(0, 40)) +
                            "', not a number from " + std::to_string(lowest) + " to " + std::to_string(highest)};
    return v;
}

} // namespace

DropFile parse_door32(std::string_view text) {
    const std::vector<std::string_view> lines = lines_of(text);
    if (lines.size() < kLinesNeeded)
        throw DropFileError{"has " + std::to_string(lines.size()) + " lines; a DOOR32.SYS has at least " +
                            std::to_string(kLinesNeeded) + " (communication type to emulation)"};
    DropFile d;
    // The range 0 to 2 keeps the cast to CommType's three values.
    d.comm = static_cast<CommType>(number(lines, 1, "communication type", 0, 2));
    d.handle = number(lines, 2, "handle", 0, 1'000'000);
    d.minutes_left = number(lines, 9, "time left in minutes", 0, 1'000'000);
    d.emulation = number(lines, 10, "emulation", 0, 4);
    return d;
}

DropFile read_door32(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = hostio::read_regular_file(path, kMaxDropFileBytes);
    } catch (const hostio::ReadError& e) {
        throw DropFileError{"cannot read the drop file " + e.message};
    }
    try {
        return parse_door32(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const DropFileError& e) {
        // The parser's message carries no file name, so the path is added here.
        throw DropFileError{"the drop file " + path + " " + e.message};
    }
}

} // namespace frontends::door
