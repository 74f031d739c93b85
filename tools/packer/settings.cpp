/*
 * Reads and writes the packer's settings file, lines of key = value with # comments.
 * parse_settings walks the lines, joins a [list] that spans several lines, and refuses unknown
 * keys and repeated keys other than reserve. It hands each value to a Parser method that checks
 * its form and range; errors name the file and the line count that parse_settings keeps in
 * Parser::line. Effects may be names, whose positions in the three name tables are their values,
 * or plain numbers. format_settings writes values back in the same syntax, using effect and tile
 * pattern names where they exist and hex lists for other byte strings.
 */
#include "tools/packer/settings.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <sstream>
#include <vector>

#include "tools/packer/errors.hpp"
#include "tools/packer/numbers.hpp"

namespace packer {
namespace {

// Each position is the effect value its name stands for. An empty string marks a value with no
// name, which is read and written only as a number.
constexpr std::array<const char*, 5> kPreNames = {"", "none", "fade", "", ""};
constexpr std::array<const char*, 5> kEntryNames = {"none", "at-once", "fade", "tiles", "slide"};
constexpr std::array<const char*, 5> kExitNames = {"", "none", "fade", "tiles", "slide"};

// Also trims CR, so CRLF files read like LF ones; an all-blank string gives "".
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Drops a trailing "# comment" that follows white space, outside quotes.
std::string strip_comment(const std::string& value) {
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '"') quoted = !quoted;
        // A '#' starts a comment only at the start or after a space or tab, and only while an even
        // number of quotes has been seen, so a#b and "x # y" stay whole.
        if (!quoted && value[i] == '#' && (i == 0 || value[i - 1] == ' ' || value[i - 1] == '\t'))
            return trim(value.substr(0, i));
    }
    return value;
}

// Checks one value at a time; line is public and advanced by parse_settings, so every error cites
// the line being read.
class Parser {
public:
    Parser(std::string file) : file_(std::move(file)) {}
    int line = 0;

    long number(const std::string& value, long low, long high, const std::string& field) {
        const auto v = parse_number(value);
        if (!v) fail_at(file_, line, field + ": \"" + value + "\" is not a number");
        if (*v < low || *v > high)
            fail_at(file_, line, limit_message(field, *v, std::to_string(low) + " to " + std::to_string(high)));
        return *v;
    }

    // Names are tried first, skipping unnamed slots, and a value starting with a digit is read as
    // a number 0..255. Anything else, "-1" for example, gets the unknown-effect message listing
    // the names.
    long effect(const std::string& value, const std::array<const char*, 5>& names, const std::string& field) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (*names[i] && value == names[i]) return static_cast<long>(i);
        if (!value.empty() && (std::isdigit(static_cast<unsigned char>(value[0])) != 0))
            return number(value, 0, 255, field);
        std::string known;
        for (const char* n : names)
            if (*n) known += std::string(known.empty() ? "" : ", ") + n;
        fail_at(file_, line, field + ": unknown effect \"" + value + "\" (" + known + " or a number)");
    }

    // A value not opening with '[' must be a name that tile_pattern knows; a list must hold
    // exactly 160 bytes.
    TileOrder tiles(const std::string& value, const std::string& field) {
        if (value.empty() || value[0] != '[') {
            if (auto order = tile_pattern(value)) return *order;
            fail_at(file_, line,
                    field + ": unknown tile pattern \"" + value +
                        "\" (zero, rows, columns, diagonal, spiral, spiral-reverse or a [list])");
        }
        const std::vector<long> list = byte_list(value, field);
        if (list.size() != 160) fail_at(file_, line, limit_message(field + " tiles", static_cast<long long>(list.size()), "exactly 160"));
        TileOrder out{};
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(list[i]);
        return out;
    }

    // [a b c ...]: numbers 0..255, separated by spaces or commas.
    std::vector<long> byte_list(const std::string& value, const std::string& field) {
        // Callers pass only values that start with '['. One trailing comma is dropped from each
        // space-separated word, so "1, 2" reads like "1 2", while "1,2" stays one word and fails
        // as a number. A bare comma is skipped.
        if (value.back() != ']') fail_at(file_, line, field + ": the list needs a closing ]");
        std::istringstream in(value.substr(1, value.size() - 2));
        std::vector<long> list;
        for (std::string word; in >> word;) {
            if (word.back() == ',') word.pop_back();
            // The field name carries the entry's index, e.g. EntryTiles[5], so a message points at
            // the bad entry.
            if (!word.empty()) list.push_back(number(word, 0, 255, field + "[" + std::to_string(list.size()) + "]"));
        }
        return list;
    }

    // "text" or a [list] of byte values, at most max bytes.
    std::string bytes(const std::string& value, const std::string& field, std::size_t max) {
        std::string out;
        if (!value.empty() && value[0] == '[') {
            for (long b : byte_list(value, field)) out += static_cast<char>(b);
        } else {
            out = quoted(value, field);
        }
        // The limit applies to the decoded bytes, whether they came from a list or from quoted
        // text.
        if (out.size() > max)
            fail_at(file_, line, limit_message(field + " length", static_cast<long long>(out.size()), "at most " + std::to_string(max)));
        return out;
    }

    std::string quoted(const std::string& value, const std::string& field) {
        // The text between the outer quotes is taken as it is, with no escapes; a lone '"' fails
        // the size test.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            fail_at(file_, line, field + ": write the text in double quotes");
        return value.substr(1, value.size() - 2);
    }

    // 0..1 as a decimal fraction ("0", "0.5", "1").
    double fraction(const std::string& value, const std::string& field) {
        double v = 0;
        const char* end = value.data() + value.size();
        const auto [stop, err] = std::from_chars(value.data(), end, v);
        if (value.empty() || err != std::errc() || stop != end)
            fail_at(file_, line, field + ": \"" + value + "\" is not a number");
        // The negated range test also rejects a NaN that from_chars may return.
        if (!(v >= 0 && v <= 1)) fail_at(file_, line, field + " = " + value + " breaks the limit: 0 to 1");
        return v;
    }

    // FIRST..LAST from FILE [row N]
    Reserve reserve(const std::string& value) {
        std::istringstream in(value);
        std::string range, from, file, row_word, row_value, rest;
        in >> range >> from >> file >> row_word >> row_value >> rest;
        const auto dots = range.find("..");
        if (dots == std::string::npos || from != "from" || file.empty() || !rest.empty() ||
            (!row_word.empty() && (row_word != "row" || row_value.empty())))
            fail_at(file_, line, "reserve: write FIRST..LAST from FILE.png (or ... row N)");
        Reserve r;
        r.first = static_cast<int>(number(range.substr(0, dots), 0, 255, "reserve first index"));
        r.last = static_cast<int>(number(range.substr(dots + 2), 0, 255, "reserve last index"));
        if (r.last < r.first)
            fail_at(file_, line, limit_message("reserve last index", r.last, "at least the first, " + std::to_string(r.first)));
        r.file = file;
        // r.row is set only when "row N" is given.
        if (!row_word.empty()) r.row = static_cast<int>(number(row_value, 0, 65535, "reserve row"));
        return r;
    }

    [[noreturn]] void error(const std::string& message) { fail_at(file_, line, message); }

private:
    std::string file_;
};

} // namespace

std::string default_end_message() {
    std::string message;
    // 23 pairs of bytes 0Ah 0Dh plus four '$' make 50 bytes, the length that parse_settings pads
    // end_message to with '$'. This lets format_settings compare a parsed message with this
    // default.
    for (int i = 0; i < 23; ++i) message += "\x0A\x0D";
    return message + "$$$$";
}

Settings parse_settings(const std::string& text, const std::string& file_name) {
    Settings s;
    Parser p(file_name);
    std::istringstream in(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
    std::map<std::string, bool> seen;
    std::string raw;
    while (std::getline(in, raw)) {
        ++p.line;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) p.error("expected key = value");
        const std::string key = trim(line.substr(0, eq));
        std::string value = strip_comment(trim(line.substr(eq + 1)));
        // A tile list may run over several lines up to its closing bracket.
        if (!value.empty() && value[0] == '[') {
            const int start = p.line;
            while (value.back() != ']' && std::getline(in, raw)) {
                ++p.line;
                value += ' ';
                value += strip_comment(trim(raw));
            }
            if (value.back() != ']') {
                p.line = start;
                p.error(key + ": the list needs a closing ]");
            }
        }
        // seen is checked after the value is joined, so only reserve may appear more than once.
        if (seen[key] && key != "reserve") p.error(key + " is given twice");
        seen[key] = true;
        if (key == "picture") s.picture = value;
        else if (key == "font") s.font = value;
        else if (key == "text") s.text = value;
        else if (key == "text_encoding") {
            if (value != "utf-8" && value != "cp437") p.error("text_encoding: \"" + value + "\" (utf-8 or cp437)");
            s.text_encoding = value;
        } else if (key == "end_screen") s.end_screen = value;
        else if (key == "end_screen_length") s.end_screen_length = p.number(value, 0, 65535, "EndScreenLength");
        else if (key == "ident") s.ident = p.bytes(value, "ident", 32);
        else if (key == "end_message") {
            if (value.empty() || value[0] != '[') p.error("end_message: write a [list] of byte values");
            s.end_message = p.bytes(value, "end_message", 50);
            // Example: [0x41] becomes 'A' followed by 49 '$'.
            s.end_message.resize(50, '$');
        } else if (key == "pre_effect") s.pre_effect = p.effect(value, kPreNames, "PreEffect");
        else if (key == "entry_effect") s.entry_effect = p.effect(value, kEntryNames, "EntryEffect");
        else if (key == "exit_effect") s.exit_effect = p.effect(value, kExitNames, "ExitEffect");
        // Type ranges only: the limits of the layout are checked on the packed image, with the
        // engine's own messages.
        else if (key == "slide_in_step") s.slide_in_step = p.number(value, 0, 65535, "SlideInStep");
        else if (key == "slide_out_step") s.slide_out_step = p.number(value, 0, 65535, "SlideOutStep");
        else if (key == "fade_out_steps") s.fade_out_steps = p.number(value, 0, 255, "FadeOutSteps");
        else if (key == "fade_in_steps") s.fade_in_steps = p.number(value, 0, 255, "FadeInSteps");
        else if (key == "scroll_height") s.scroll_height = p.number(value, 0, 65535, "ScrollHeight");
        else if (key == "glyph_width") s.glyph_width = p.number(value, 0, 65535, "GlyphWidth");
        else if (key == "scroll_speed") s.scroll_speed = p.number(value, -32768, 32767, "ScrollSpeed");
        else if (key == "window_offset") s.window_offset = p.number(value, 0, 65535, "ScrollWindowOffset");
        else if (key == "entry_tiles") s.entry_tiles = p.tiles(value, "EntryTiles");
        else if (key == "exit_tiles") s.exit_tiles = p.tiles(value, "ExitTiles");
        else if (key == "dither") s.dither = p.fraction(value, "dither");
        else if (key == "fit") {
            if (value != "stretch" && value != "contain" && value != "cover")
                p.error("fit: \"" + value + "\" (stretch, contain or cover)");
            s.fit = value;
        } else if (key == "reserve") {
            const Reserve r = p.reserve(value);
            for (const Reserve& other : s.reserves)
                if (r.first <= other.last && other.first <= r.last)
                    p.error("reserve " + std::to_string(r.first) + ".." + std::to_string(r.last) + " overlaps reserve " +
                            std::to_string(other.first) + ".." + std::to_string(other.last));
            s.reserves.push_back(r);
        } else p.error("unknown setting \"" + key + "\"");
    }
    return s;
}

namespace {

std::string effect_text(long value, const std::array<const char*, 5>& names) {
    // Values with a name are written by name; all others, out-of-range ones included, are written
    // in decimal.
    if (value >= 0 && value < static_cast<long>(names.size()) && *names[static_cast<std::size_t>(value)])
        return names[static_cast<std::size_t>(value)];
    return std::to_string(value);
}

// Writes uppercase hex bytes, per_line to an indented line, with the brackets on their own lines,
// which parse_settings joins back. An empty string gives "[" and "]" on two lines, which read back
// as an empty list.
std::string list_text(const std::string& bytes, std::size_t per_line) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        out += (i % per_line == 0) ? "\n  " : " ";
        out += "0x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out + "\n]";
}

std::string tiles_text(const TileOrder& order) {
    // A named pattern is written by name; any other order is written as a list, 16 bytes a line.
    if (auto name = tile_pattern_name(order)) return *name;
    return list_text(std::string(order.begin(), order.end()), 16);
}

// Quoted when it reads back the same: printable ASCII without '"'; otherwise a list.
std::string ident_text(const std::string& ident) {
    std::string text = ident;
    while (!text.empty() && text.back() == '\0') text.pop_back();
    for (char c : text)
        if (c < 0x20 || c > 0x7E || c == '"') return list_text(text, 16);
    return "\"" + text + "\"";
}

} // namespace

std::string format_settings(const Settings& s) {
    std::ostringstream out;
    // Keys are written in a fixed order, with blank lines between groups. File names and the text
    // encoding are written as stored, without quotes.
    out << "picture = " << s.picture << "\n"
        << "font = " << s.font << "\n"
        << "text = " << s.text << "\n"
        << "text_encoding = " << s.text_encoding << "\n"
        << "end_screen = " << s.end_screen << "\n"
        << "end_screen_length = " << s.end_screen_length << "\n"
        << "ident = " << ident_text(s.ident) << "\n";
    // The end message is written only when it differs from the default, ten bytes a line.
    if (s.end_message != default_end_message()) out << "end_message = " << list_text(s.end_message, 10) << "\n";
    out
        << "\n"
        << "pre_effect = " << effect_text(s.pre_effect, kPreNames) << "\n"
        << "entry_effect = " << effect_text(s.entry_effect, kEntryNames) << "\n"
        << "exit_effect = " << effect_text(s.exit_effect, kExitNames) << "\n"
        << "slide_in_step = " << s.slide_in_step << "\n"
        << "slide_out_step = " << s.slide_out_step << "\n"
        << "fade_out_steps = " << s.fade_out_steps << "\n"
        << "fade_in_steps = " << s.fade_in_steps << "\n"
        << "entry_tiles = " << tiles_text(s.entry_tiles) << "\n"
        << "exit_tiles = " << tiles_text(s.exit_tiles) << "\n"
        << "\n"
        << "scroll_height = " << s.scroll_height << "\n"
        << "glyph_width = " << s.glyph_width << "\n"
        << "scroll_speed = " << s.scroll_speed << "\n"
        << "window_offset = " << s.window_offset << "\n";
    return out.str();
}

} // namespace packer
