/*
 * Converts scroll text between its editable markup and the stored bytes, in both directions. A
 * Reader walks the source once, keeping a byte position plus a line and column for messages. It
 * turns doubled braces into literal bytes, line breaks into spaces, brace groups into control
 * codes, and other characters into code page 437 bytes through a reverse table built on first use.
 * format_scroll_text goes the other way: it writes each control code as its brace word with the
 * operand bytes that follow it, then wraps at lone spaces so that the reader gets the same bytes
 * back. stored_text trims the zero fill of a ScrollText without cutting the operands of a code at
 * its end.
 */
#include "tools/packer/scroll_markup.hpp"

#include <algorithm>
#include <map>
#include <sstream>

#include "pc/render.hpp"
#include "tools/packer/errors.hpp"
#include "tools/packer/numbers.hpp"
#include "vgaintro/data/layout.hpp"

namespace packer {
namespace {

// One control code: its markup word, its byte in the stored text, and how many operand bytes
// follow that byte.
struct Code {
    const char* word;
    std::uint8_t byte;
    int operands;
};
// A byte found in this table is always treated as a control code, so neither a character nor {char
// N} may produce it.
constexpr Code kCodes[] = {{"restart", 231, 0}, {"faster", 242, 0}, {"slower", 243, 0}, {"push", 250, 3},
                           {"pop", 251, 0},     {"freeze", 252, 0}, {"copy", 253, 3}};

// Reverse of pc::cp437_to_unicode, built once on the first call. emplace keeps the first code
// inserted for a character, so the insertion order decides which code wins when two codes give the
// same character.
const std::map<char32_t, std::uint8_t>& unicode_to_cp437() {
    static const std::map<char32_t, std::uint8_t> table = [] {
        std::map<char32_t, std::uint8_t> t;
        // Codes 20h..FFh first, so that a character shared with a low code (the space of 00h)
        // takes its printable code.
        for (int c = 0x20; c < 0x100; ++c) t.emplace(pc::cp437_to_unicode(static_cast<std::uint8_t>(c)), static_cast<std::uint8_t>(c));
        for (int c = 1; c < 0x20; ++c) t.emplace(pc::cp437_to_unicode(static_cast<std::uint8_t>(c)), static_cast<std::uint8_t>(c));
        return t;
    }();
    return table;
}

// Encodes cp in one byte below 0x80, two below 0x800 and three otherwise; for example U+00E9 gives
// C3 A9.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// pos_ indexes bytes of the cleaned copy, while line_ and col_ count lines and characters for
// messages, so a multi-byte UTF-8 character moves col_ by one. s_ is a reference, so the source
// string must outlive the Reader.
class Reader {
public:
    Reader(const std::string& s, TextEncoding e, const std::string& file) : s_(s), enc_(e), file_(file) {}

    std::vector<std::uint8_t> run() {
        std::vector<std::uint8_t> out;
        std::string body = s_;
        // A byte order mark that an editor put in front of UTF-8 text is not part of it.
        if (enc_ == TextEncoding::Utf8 && body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);
        // Only one final line break is dropped, LF first and then CR, so both "\n" and "\r\n"
        // endings stand for nothing instead of a space.
        if (!body.empty() && body.back() == '\n') body.pop_back();
        if (!body.empty() && body.back() == '\r') body.pop_back();
        end_ = body.size();
        while (pos_ < end_) {
            const char ch = body[pos_];
            // The CR of a CRLF pair is skipped without moving the column. A lone CR falls through
            // to character(), which refuses it in UTF-8 and stores byte 13 in cp437.
            if (ch == '\r' && pos_ + 1 < end_ && body[pos_ + 1] == '\n') {
                ++pos_;
                continue;
            }
            if (ch == '\n') {
                out.push_back(' ');
                ++pos_;
                ++line_;
                col_ = 1;
                continue;
            }
            // Doubled braces are tested before single ones, so "{{" is a literal brace and never
            // opens a code.
            if (ch == '{' && pos_ + 1 < end_ && body[pos_ + 1] == '{') { advance(2); out.push_back('{'); continue; }
            if (ch == '}' && pos_ + 1 < end_ && body[pos_ + 1] == '}') { advance(2); out.push_back('}'); continue; }
            if (ch == '}') error("a lone } (write }} for a brace)");
            if (ch == '{') {
                code(body, out);
                continue;
            }
            character(body, out);
        }
        return out;
    }

private:
    [[noreturn]] void error(const std::string& message) {
        fail(file_ + ":" + std::to_string(line_) + ":" + std::to_string(col_) + ": " + message);
    }
    void advance(std::size_t n) {
        pos_ += n;
        col_ += static_cast<int>(n);
    }

    void code(const std::string& body, std::vector<std::uint8_t>& out) {
        const auto close = body.find('}', pos_);
        const auto newline = body.find('\n', pos_);
        // When no line break follows, find gives npos, which no close position exceeds. Errors
        // raised in this method report the column of the opening brace, because pos_ moves only at
        // its end.
        if (close == std::string::npos || close > newline) error("a { without its } on the same line");
        std::istringstream words(body.substr(pos_ + 1, close - pos_ - 1));
        std::string word;
        words >> word;
        std::vector<long> numbers;
        // Operands are parsed before the name is looked up, so a bad number fails even in an
        // unknown code; an empty {} leaves word empty and gets the unknown-code error.
        for (std::string n; words >> n;) numbers.push_back(operand(n));
        if (word == "char") {
            if (numbers.size() != 1) error("{char N} takes one number");
            refuse_control_code(static_cast<std::uint8_t>(numbers[0]), body.substr(pos_, close + 1 - pos_));
            out.push_back(static_cast<std::uint8_t>(numbers[0]));
        } else {
            const Code* found = nullptr;
            for (const Code& c : kCodes)
                if (word == c.word) found = &c;
            if (!found) error("unknown code {" + word + "} (restart, faster, slower, push, pop, freeze, copy, char)");
            // A code may lack operands only where the 4000 bytes of ScrollText end: as the
            // last thing in the file, filling them exactly (an unread end that unpack wrote).
            const bool cut_off = numbers.size() < static_cast<std::size_t>(found->operands) && close + 1 == end_ &&
                                 out.size() + 1 + numbers.size() == vgaintro::layout::intro::kScrollTextBytes;
            if (static_cast<int>(numbers.size()) != found->operands && !cut_off)
                error(std::string("{") + word + "} takes " + std::to_string(found->operands) + " numbers, not " + std::to_string(numbers.size()));
            out.push_back(found->byte);
            for (long n : numbers) out.push_back(static_cast<std::uint8_t>(n));
        }
        advance(close + 1 - pos_);
    }

    long operand(const std::string& word) {
        const auto v = parse_number(word);
        if (!v) error("\"" + word + "\" is not a number");
        if (*v < 0 || *v > 255) error(limit_message("operand", *v, "0 to 255"));
        return *v;
    }

    // Refuses a character whose code is a control code: as a character it would act.
    void refuse_control_code(std::uint8_t b, const std::string& written) {
        for (const Code& c : kCodes)
            if (c.byte == b)
                error(std::string("'") + written + "' is code " + std::to_string(b) + ", the control code {" + c.word +
                      "}; it cannot stand as a character");
    }

    // One UTF-8 sequence at pos_: the shortest form of a scalar value (no overlong forms,
    // no surrogates, nothing above U+10FFFF), whole.
    char32_t decode_utf8(const std::string& body, std::size_t& length) {
        const auto lead = static_cast<unsigned char>(body[pos_]);
        if (lead < 0x80) {
            length = 1;
            return lead;
        }
        // Lead bytes: C2..DF two bytes, E0..EF three, F0..F4 four; C0, C1 and F5..FF start
        // only overlong or out-of-range forms.
        length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        const char* not_utf8 = "not UTF-8 (set text_encoding = cp437?)";
        if (length == 0 || pos_ + length > end_) error(not_utf8);
        // The lead byte keeps its low 7 - length bits (mask 1F, 0F or 07), and each continuation
        // byte adds six more.
        char32_t cp = lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(body[pos_ + i]);
            if ((next & 0xC0) != 0x80) error(not_utf8);
            cp = (cp << 6) | (next & 0x3F);
        }
        // The smallest value each length may encode, indexed by length; for example E0 80 80
        // decodes to 0, below 0x800, and is refused.
        constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kShortest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) error(not_utf8);
        return cp;
    }

    void character(const std::string& body, std::vector<std::uint8_t>& out) {
        std::uint8_t b = 0;
        std::size_t length = 1;
        if (enc_ == TextEncoding::Cp437) {
            b = static_cast<std::uint8_t>(body[pos_]);
        } else {
            const char32_t cp = decode_utf8(body, length);
            // In UTF-8, C0 controls and DEL are refused as characters and can appear only through
            // {char N}; cp437 mode takes the raw byte.
            if (cp < 0x20 || cp == 0x7F) error(std::string("control character ") + std::to_string(cp) + " (write {char N})");
            const auto& table = unicode_to_cp437();
            const auto it = table.find(cp);
            if (it == table.end()) error(std::string("'") + body.substr(pos_, length) + "' has no code page 437 code");
            b = it->second;
        }
        refuse_control_code(b, body.substr(pos_, length));
        out.push_back(b);
        pos_ += length;
        ++col_;
    }

    const std::string& s_;
    TextEncoding enc_;
    std::string file_;
    std::size_t pos_ = 0, end_ = 0;
    int line_ = 1, col_ = 1;
};

} // namespace

std::vector<std::uint8_t> parse_scroll_text(const std::string& source, TextEncoding encoding, const std::string& file_name) {
    return Reader(source, encoding, file_name).run();
}

std::string format_scroll_text(const std::vector<std::uint8_t>& bytes, std::size_t width) {
    // Tokens as they are written; a single space between two other characters may become a
    // line break, which the reader takes back as one space.
    struct Token {
        std::string text;
        std::size_t columns;
        bool breakable;
    };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        const Code* code = nullptr;
        for (const Code& c : kCodes)
            if (c.byte == b) code = &c;
        if (code) {
            std::string token = std::string("{") + code->word;
            // Operands that the stored bytes cut off (only where ScrollText ends) are left out.
            for (int k = 0; k < code->operands && i + 1 < bytes.size(); ++k) {
                token += ' ';
                token += std::to_string(bytes[++i]);
            }
            token += "}";
            tokens.push_back({token, token.size(), false});
        } else if (b == '{' || b == '}') {
            tokens.push_back({std::string(2, static_cast<char>(b)), 2, false});
        } else if (b < 0x20 || b == 0x7F || b == 0xFF) {
            const std::string token = std::string("{char ") + std::to_string(b) + "}";
            tokens.push_back({token, token.size(), false});
        } else {
            std::string utf8;
            append_utf8(utf8, pc::cp437_to_unicode(b));
            // Only a space with a non-space on each side may break; the first and last bytes never
            // do.
            const bool lone = b == ' ' && i > 0 && bytes[i - 1] != ' ' && i + 1 < bytes.size() && bytes[i + 1] != ' ';
            tokens.push_back({utf8, 1, lone});
        }
    }
    std::string out;
    std::size_t columns = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].breakable) {
            std::size_t word = 0;
            // The next word runs up to the next breakable space, so double spaces and codes count
            // inside it. Example with width 64: at column 60, a 5-column word needs 60 + 1 + 5 =
            // 66 > 64, so a line break replaces the space. A word wider than the width stays whole
            // on its line.
            for (std::size_t j = i + 1; j < tokens.size() && !tokens[j].breakable; ++j) word += tokens[j].columns;
            if (columns + 1 + word > width) {
                out += '\n';
                columns = 0;
                continue;
            }
        }
        out += tokens[i].text;
        columns += tokens[i].columns;
    }
    // The reader drops this final line break, so it adds no space.
    return out + "\n";
}

std::vector<std::uint8_t> stored_text(std::span<const std::uint8_t> text) {
    std::size_t length = text.size();
    while (length > 0 && text[length - 1] == 0) --length;
    // A code keeps its operands, zeros among them.
    for (std::size_t i = 0; i < length; ++i)
        for (const Code& c : kCodes)
            if (c.byte == text[i]) {
                // Example: a text ending in a push byte followed by 5, 0, 0 and then zero fill is
                // first trimmed to just after the 5. The scan finds the push byte and widens the
                // length to keep both zero operands, capped at the text size.
                length = std::max(length, std::min(text.size(), i + 1 + static_cast<std::size_t>(c.operands)));
                // Skipping the operands means a later operand byte that equals a code byte is not
                // taken as a code.
                i += static_cast<std::size_t>(c.operands);
                break;
            }
    return {text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length)};
}

} // namespace packer
