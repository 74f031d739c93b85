/*
 * Converts between a font text source and a Font, which holds a 320-by-200 picture of palette
 * bytes and a 16-bit picture offset for each of 256 character codes. parse_font_drawings reads
 * height, cell and colour lines. It then takes either glyph drawings, laid out left to right in
 * bands of cells, or one whole hex picture followed by glyph lines that only place offsets. It
 * stops at the first bad line through fail_at. format_font writes drawings when they are small
 * enough and parse back to an equal font, and the hex picture otherwise. neighbour_columns_warning
 * uses the drawings the parser records to find glyph windows that reach into another glyph's
 * pixels.
 */
#include "tools/packer/font_drawings.hpp"

#include <algorithm>
#include <map>
#include <sstream>

#include "tools/packer/errors.hpp"
#include "tools/packer/numbers.hpp"

namespace packer {
namespace {

// The picture has kWidth bytes per row, so it is kFontBytes / kWidth = 200 rows. A byte offset o
// lies at column o % 320, row o / 320.
constexpr long kWidth = 320;
constexpr long kFontBytes = 64'000;

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    // Strips spaces, tabs and carriage returns at both ends, so CRLF sources read like LF ones.
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Gives the same three forms the glyph line accepts (the character itself, space, or code:N), so
// written names read back to the same codes.
std::string code_name(int code) {
    if (code == ' ') return "space";
    if (code > 0x20 && code < 0x7F) return std::string(1, static_cast<char>(code));
    return "code:" + std::to_string(code);
}

} // namespace

Font parse_font_drawings(const std::string& source, long scroll_height, const std::string& file,
                         std::vector<GlyphDrawing>* drawings) {
    Font font;
    // drawn marks the bytes that some drawing has set, so overlapping glyphs may share pixels only
    // where their colours agree.
    std::vector<bool> drawn(kFontBytes);
    std::map<char, int> colours;
    // named catches a code given two glyphs, whether by drawings or by placement lines.
    std::vector<bool> named(256);
    // height starts at scroll_height and cell at 16 until a height or cell line changes them.
    // next_x and next_y are where the next glyph without at will go.
    long height = scroll_height, cell = 16;
    long next_x = 0, next_y = 0;
    // first_glyph stays true until a drawing or a pixels block is seen. Both the offset-0 rule and
    // the final no-glyph error depend on it.
    bool first_glyph = true;

    std::istringstream in(source);
    std::string raw;
    int line = 0;
    // Reports at the current line. Where a block runs out, line is first reset to the block's
    // header.
    auto error = [&](const std::string& message) { fail_at(file, line, message); };
    auto name = [&](int code, long offset) {
        if (named[static_cast<std::size_t>(code)]) error("glyph " + code_name(code) + " is drawn twice");
        named[static_cast<std::size_t>(code)] = true;
        // The cast cannot cut anything off: placement offsets are capped at 65535, and drawn
        // offsets stay below 64000.
        font.offsets[static_cast<std::size_t>(code)] = static_cast<std::uint16_t>(offset);
    };
    auto number = [&](const std::string& word, long low, long high, const std::string& what) {
        const auto v = parse_number(word);
        if (!v) error(what + ": \"" + word + "\" is not a number");
        // Both ends are inclusive. For example, cell 320 passes, while 321 gives "font cell = 321
        // breaks the limit: 1 to 320".
        if (*v < low || *v > high) error(limit_message(what, *v, std::to_string(low) + " to " + std::to_string(high)));
        return *v;
    };
    bool pixels = false;  // the whole picture was given: glyph lines only place names

    while (std::getline(in, raw)) {
        ++line;
        const std::string text = trim(raw);
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        std::string keyword;
        words >> keyword;
        if (keyword == "height") {
            std::string w;
            words >> w;
            height = number(w, 0, 200, "font height");
            // number allows 0 to 200, but a font height below ScrollHeight is refused here.
            if (height < scroll_height)
                error(limit_message("font height", height, "at least ScrollHeight = " + std::to_string(scroll_height)));
        } else if (keyword == "cell") {
            std::string w;
            words >> w;
            cell = number(w, 1, kWidth, "font cell");
        } else if (keyword == "colour") {
            std::string symbol, index;
            words >> symbol >> index;
            if (symbol.size() != 1) error("colour: the symbol must be one character");
            colours[symbol[0]] = static_cast<int>(number(index, 0, 255, "colour index"));
        } else if (keyword == "pixels") {
            // Setting first_glyph false also lifts the offset-0 rule for glyph lines, since the
            // picture has no first drawing.
            if (pixels) error("pixels: given twice");
            if (!first_glyph) error("pixels: the whole picture must come before the first glyph");
            pixels = true;
            first_glyph = false;
            const int header = line;
            // Picture rows are read raw, not trimmed. After a trailing carriage return is dropped,
            // each row must hold exactly 640 hex digits, and line follows each row for error
            // positions.
            for (long y = 0; y < kFontBytes / kWidth; ++y) {
                if (!std::getline(in, raw)) {
                    line = header;
                    error("pixels: the picture needs " + std::to_string(kFontBytes / kWidth) + " lines");
                }
                ++line;
                if (!raw.empty() && raw.back() == '\r') raw.pop_back();
                if (raw.size() != 2 * kWidth)
                    error(limit_message("pixels: hex digits in the row", static_cast<long long>(raw.size()),
                                        "exactly " + std::to_string(2 * kWidth) + " (320 pixels of two digits)"));
                for (long x = 0; x < kWidth; ++x) {
                    const int high = hex_digit(raw[static_cast<std::size_t>(2 * x)]);
                    const int low = hex_digit(raw[static_cast<std::size_t>(2 * x + 1)]);
                    if (high < 0 || low < 0) error("pixels: \"" + raw.substr(static_cast<std::size_t>(2 * x), 2) + "\" is not two hex digits");
                    // Two digits make one palette byte: "1F" gives 1*16+15 = 31.
                    font.picture[static_cast<std::size_t>(y * kWidth + x)] = static_cast<std::uint8_t>(high * 16 + low);
                }
            }
        } else if (keyword == "glyph") {
            std::vector<int> codes;
            long at = -1;
            // The words after glyph are character names plus an optional "at N". A later at
            // replaces an earlier one.
            for (std::string w; words >> w;) {
                if (w == "at") {
                    std::string o;
                    words >> o;
                    // With a whole picture an offset may go up to 65535, while a drawn glyph must
                    // start inside the picture.
                    at = number(o, 0, pixels ? 65535 : kFontBytes - 1, "glyph offset");
                } else if (w == "space") codes.push_back(' ');
                else if (w.rfind("code:", 0) == 0) codes.push_back(static_cast<int>(number(w.substr(5), 0, 255, "glyph code")));
                else if (w.size() == 1) codes.push_back(static_cast<unsigned char>(w[0]));
                else error("glyph: \"" + w + "\" is not a character name (one character, space or code:N)");
            }
            if (codes.empty()) error("glyph: name at least one character");
            // After pixels, a glyph line only assigns offsets. No drawing rows are read, so the
            // next line is parsed as a new keyword.
            if (pixels) {
                if (at < 0) error("glyph " + code_name(codes[0]) + ": after pixels, a glyph line gives its offset (at N) and no drawing");
                for (int code : codes) name(code, at);
                continue;
            }
            std::vector<std::string> rows;
            const int header = line;
            // A drawing is always height lines, read raw: blank lines and lines starting with #
            // count as rows here instead of being skipped.
            for (long r = 0; r < height; ++r) {
                if (!std::getline(in, raw)) {
                    line = header;
                    error("glyph " + code_name(codes[0]) + ": its drawing needs " + std::to_string(height) + " lines");
                }
                ++line;
                if (!raw.empty() && raw.back() == '\r') raw.pop_back();
                rows.push_back(raw);
            }
            long offset = 0;
            if (at >= 0) {
                offset = at;
            } else {
                // Automatic layout fills cells left to right and wraps to the next band of height
                // rows when a cell would cross x = 320. With cell 16 and height 8, glyphs 1 to 20
                // sit at x 0 to 304, and the 21st wraps to offset 8*320 = 2560.
                if (next_x + cell > kWidth) {
                    next_x = 0;
                    next_y += height;
                }
                offset = next_y * kWidth + next_x;
                next_x += cell;
                // Only the start is checked here; a drawing that runs past the end of the picture
                // is caught byte by byte below.
                if (offset >= kFontBytes)
                    error(limit_message("offset of glyph " + code_name(codes[0]), offset,
                                        "at most 63999 (the font picture is full; place it with at)"));
            }
            if (first_glyph && offset != 0) error("the first glyph must lie at offset 0 (characters without a glyph show it)");
            first_glyph = false;
            for (long r = 0; r < height; ++r) {
                const std::string& row = rows[static_cast<std::size_t>(r)];
                // Width against cell is checked only for glyphs placed automatically. A glyph
                // given with at may be any width that fits in the picture.
                if (at < 0 && static_cast<long>(row.size()) > cell)
                    fail_at(file, header + 1 + static_cast<int>(r),
                            limit_message("drawing width of glyph " + code_name(codes[0]), static_cast<long long>(row.size()),
                                          "at most cell = " + std::to_string(cell)));
                for (std::size_t x = 0; x < row.size(); ++x) {
                    // Every character in a row needs a colour line, spaces included. A row shorter
                    // than the others leaves the remaining bytes untouched.
                    const auto c = colours.find(row[x]);
                    if (c == colours.end())
                        fail_at(file, header + 1 + static_cast<int>(r), std::string("symbol '") + row[x] + "' has no colour line");
                    // Row r of a glyph at offset o starts at o + r*320.
                    const long at_byte = offset + r * kWidth + static_cast<long>(x);
                    if (at_byte >= kFontBytes)
                        error(limit_message("end of the drawing of glyph " + code_name(codes[0]), at_byte + 1, "at most 64000"));
                    auto& px = font.picture[static_cast<std::size_t>(at_byte)];
                    // Overlap is allowed where both glyphs give the same colour, so glyphs can
                    // share columns.
                    if (drawn[static_cast<std::size_t>(at_byte)] && px != c->second)
                        fail_at(file, header + 1 + static_cast<int>(r),
                                "glyph " + code_name(codes[0]) + " overlaps another glyph with a different colour");
                    px = static_cast<std::uint8_t>(c->second);
                    drawn[static_cast<std::size_t>(at_byte)] = true;
                }
            }
            for (int code : codes) name(code, offset);
            if (drawings) {
                long width = 0;
                for (const std::string& row : rows) width = std::max(width, static_cast<long>(row.size()));
                // The recorded width is the widest row, so neighbour_columns_warning can rebuild
                // which bytes each drawing set.
                drawings->push_back({codes[0], offset, width, height});
            }
        } else {
            error("unknown line \"" + keyword + "\" (height, cell, colour, glyph, pixels)");
        }
    }
    // A source with only height, cell or colour lines gives no font.
    if (first_glyph) fail(file + ": no glyph drawn");
    return font;
}

// First maps each picture byte to the last drawing that covered it. Then, for each drawing, scans
// the glyph_width by scroll_height window that will be shown, column by column, for bytes owned by
// one other drawing.
std::string neighbour_columns_warning(const std::vector<GlyphDrawing>& drawings, long glyph_width, long scroll_height) {
    // The drawing that put each byte of the picture, -1 for none.
    std::vector<int> owner(kFontBytes, -1);
    for (std::size_t i = 0; i < drawings.size(); ++i)
        for (long r = 0; r < drawings[i].height; ++r)
            for (long x = 0; x < drawings[i].width; ++x)
                if (const long at = drawings[i].offset + r * kWidth + x; at < kFontBytes) owner[static_cast<std::size_t>(at)] = static_cast<int>(i);
    std::string first;
    int more = 0;
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        const GlyphDrawing& g = drawings[i];
        int neighbour = -1;
        long low = -1, high = -1;  // the columns of g that show the neighbour's drawing
        // Each column stops at its first byte of the neighbour. Bytes of any third drawing are
        // ignored, and low and high are the first and last columns where the neighbour showed.
        for (long x = 0; x < glyph_width; ++x)
            for (long y = 0; y < scroll_height; ++y) {
                const long at = g.offset + y * kWidth + x;
                // Nothing past the end of the picture has an owner, so that column stops.
                if (at >= kFontBytes) break;
                const int o = owner[static_cast<std::size_t>(at)];
                if (o < 0 || o == static_cast<int>(i) || (neighbour >= 0 && o != neighbour)) continue;
                neighbour = o;
                if (low < 0) low = x;
                high = x;
                break;
            }
        if (neighbour < 0) continue;
        // Only the first offending glyph is described; the others are only counted in more.
        if (!first.empty()) {
            ++more;
            continue;
        }
        // For example: "glyph_width = 10 makes glyph A show columns 8 to 9 from the drawing of
        // glyph B".
        first = "glyph_width = " + std::to_string(glyph_width) + " makes glyph " + code_name(g.code) + " show " +
                (low == high ? "column " + std::to_string(low) : "columns " + std::to_string(low) + " to " + std::to_string(high)) +
                " from the drawing of glyph " + code_name(drawings[static_cast<std::size_t>(neighbour)].code);
    }
    if (first.empty()) return "";
    if (more > 0)
        first += " (and " + std::to_string(more) + (more == 1 ? " more glyph shows" : " more glyphs show") + " columns of a neighbour)";
    return first + "; lay the glyphs out at least glyph_width apart (cell)";
}

std::string format_font_drawings(const Font& font, long glyph_width, long scroll_height) {
    // Codes by offset. The glyph at offset 0 is shown for every code without one of its own;
    // it is named by one code at 0 (a capital letter if one is there, else a printable
    // character, else any), and the drawings cannot give a font in which no code lies at 0.
    std::map<std::uint16_t, std::vector<int>> by_offset;
    int first = -1;
    // Searches in this order: if both 'A' and '!' lie at 0, 'A' names the glyph. Other codes at 0
    // stay unnamed, since the parser gives every unnamed code offset 0 anyway.
    const std::pair<int, int> preferred[] = {{'A', 'Z'}, {0x21, 0x7E}, {0, 255}};
    for (const auto& [low, high] : preferred)
        for (int c = low; c <= high && first < 0; ++c)
            if (font.offsets[static_cast<std::size_t>(c)] == 0) first = c;
    if (first < 0) fail("no character shows the glyph at offset 0; drawings cannot give the font");
    by_offset[0].push_back(first);
    for (int c = 0; c < 256; ++c) {
        const auto offset = font.offsets[static_cast<std::size_t>(c)];
        if (offset != 0) by_offset[offset].push_back(c);
    }

    // '.' for colour 0, then letters, digits and the other printable ASCII characters.
    std::string symbols = ".abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // This adds the printable characters not yet listed, giving 94 symbols in all. A font with
    // more than 94 distinct colours therefore cannot be written as drawings.
    for (char c = '!'; c <= '~'; ++c)
        if (symbols.find(c) == std::string::npos) symbols += c;
    std::map<std::uint8_t, char> symbol;
    std::ostringstream out;
    std::ostringstream body;
    auto symbol_of = [&](std::uint8_t index) {
        auto it = symbol.find(index);
        if (it != symbol.end()) return it->second;
        if (symbol.size() >= symbols.size())
            fail("the font uses more than " + std::to_string(symbols.size()) + " colours; drawings cannot name them all");
        // In C++17 the right side of an assignment is evaluated before symbol[index] inserts the
        // key, so a new index gets the next unused symbol. The symbol_of(0) call below makes '.'
        // stand for index 0.
        return symbol[index] = symbols[symbol.size()];
    };
    symbol_of(0);
    // Every glyph is written with an explicit at and a glyph_width by scroll_height window. Window
    // bytes past the end of the picture are written as colour 0.
    for (const auto& [offset, codes] : by_offset) {
        body << "\nglyph";
        for (int c : codes) body << ' ' << code_name(c);
        body << " at " << offset << '\n';
        for (long y = 0; y < scroll_height; ++y) {
            for (long x = 0; x < glyph_width; ++x) {
                const long at = offset + y * kWidth + x;
                body << symbol_of(at < kFontBytes ? font.picture[static_cast<std::size_t>(at)] : 0);
            }
            body << '\n';
        }
    }
    // The header is written after the body so that the colour lines cover every symbol the glyphs
    // used. Because every glyph carries at, the parser neither lays glyphs out by cell nor checks
    // their width against it; cell is only clamped to the parser's range.
    out << "height " << scroll_height << "\ncell " << std::min(glyph_width, kWidth) << '\n';
    for (const auto& [index, s] : symbol) out << "colour " << s << ' ' << static_cast<int>(index) << '\n';
    return out.str() + body.str();
}

// Writes all 64000 bytes as 200 rows of 640 uppercase hex digits, then glyph lines placing each
// code whose offset is not 0.
std::string format_font_pixels(const Font& font, long scroll_height) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out = "height " + std::to_string(scroll_height) +
                      "\n# The font picture whole: 200 rows of 320 palette indices, two hex digits each.\npixels\n";
    for (long y = 0; y < kFontBytes / kWidth; ++y) {
        for (long x = 0; x < kWidth; ++x) {
            const std::uint8_t v = font.picture[static_cast<std::size_t>(y * kWidth + x)];
            out += kHex[v >> 4];
            out += kHex[v & 15];
        }
        out += '\n';
    }
    out += "\n# Glyphs by offset; every character not named here shows offset 0.\n";
    std::map<std::uint16_t, std::vector<int>> by_offset;
    for (int c = 0; c < 256; ++c)
        if (const auto offset = font.offsets[static_cast<std::size_t>(c)]; offset != 0) by_offset[offset].push_back(c);
    for (const auto& [offset, codes] : by_offset) {
        out += "glyph";
        for (int c : codes) out += ' ' + code_name(c);
        out += " at " + std::to_string(offset) + '\n';
    }
    return out;
}

std::string format_font(const Font& font, long glyph_width, long scroll_height) {
    // Drawings larger than this are no easier to edit than the picture.
    constexpr std::size_t kMaxDrawingsBytes = 256u << 10;
    try {
        const std::string drawings = format_font_drawings(font, glyph_width, scroll_height);
        // Drawings are used only if they parse back equal to font. Picture bytes outside every
        // glyph window would be lost, and then the comparison fails. A SourceError from either
        // step also falls back to the picture.
        if (drawings.size() <= kMaxDrawingsBytes && parse_font_drawings(drawings, scroll_height, "font.txt") == font)
            return drawings;
    } catch (const SourceError&) {
        // Not expressible as drawings: the picture follows.
    }
    return format_font_pixels(font, scroll_height);
}

} // namespace packer
