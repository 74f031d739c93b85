/*
 * Checks a data image's three blocks against the limits of its layout and returns the first limit
 * broken as a one-line message. check_image runs the checks in a fixed order: sizes first, because
 * every later check reads fields at fixed offsets, then geometry, the active colour ranges, the
 * scroll text, the glyphs of the characters that text uses, the effects and the picture palette.
 * TextChecker replays the scroll text, keeping index, speed and range count in a Walk, and
 * check_text hands the set of characters it met on to check_glyphs. Every message is built by
 * broken() as "field = value breaks the limit: limit".
 */
#include "vgaintro/data/validate.hpp"

#include <algorithm>
#include <bitset>
#include <string_view>

#include "vgaintro/data/layout.hpp"

namespace vgaintro::data {
namespace {

namespace L = vgaintro::layout;
namespace I = vgaintro::layout::intro;

// Byte values in ScrollText that act as control codes rather than characters. kPush and kCopy are
// each followed by three operand bytes; the others take none.
constexpr std::uint8_t kRestart = 231, kFaster = 242, kSlower = 243;
constexpr std::uint8_t kPush = 250, kPopRestore = 251, kPop = 252, kCopy = 253;

// Example: broken("SlideOutStep", 40000, "at most 32767") gives "SlideOutStep = 40000 breaks the
// limit: at most 32767".
std::string broken(std::string_view what, long long value, std::string_view limit) {
    std::string s(what);
    s += " = ";
    s += std::to_string(value);
    s += " breaks the limit: ";
    s += limit;
    return s;
}

// "Field[i]", built by appending (GCC 12 warns falsely on some chains of string +).
std::string indexed(std::string_view field, long long i) {
    std::string s(field);
    s += '[';
    s += std::to_string(i);
    s += ']';
    return s;
}

// at_text(7) gives "ScrollText[7]", the position named in every scroll-text message.
std::string at_text(std::size_t i) { return indexed("ScrollText", static_cast<long long>(i)); }

// State that the scroll text changes as it is read.
struct Walk {
    std::uint16_t index;   // TextIndex: the byte read last
    // Kept as long so that a step past 32767 or below 0 can be seen and refused before it would
    // wrap.
    long speed;            // ScrollSpeed
    long ranges;           // active colour ranges (LastRange + 1)
    // Each byte value read as a character rather than a control code; check_glyphs checks the
    // glyph of only these.
    std::bitset<256> characters;
};

// Replays the scroll text byte by byte, applies each control code's effect on speed and range
// count to a Walk, and stops with a message at the first limit broken.
class TextChecker {
public:
    TextChecker(L::ConstRef d) : d_(d), text_(d.ptr(I::ScrollText)) {}

    // Reads from the byte after w.index up to and including the next code 231.
    std::optional<std::string> run_to_restart(Walk& w, bool need_character) {
        // The loop leaves only by returning: at a restart code, at a broken limit, or when a read
        // runs past the end of ScrollText. Because the index only grows, the loop always ends.
        // With need_character set, a pass with no character before its restart is refused.
        bool seen_character = false;
        for (;;) {
            std::optional<std::string> err;
            const auto b = next(w, err);
            if (err) return err;
            // The position of the code itself, taken before operands() moves the index on; every
            // message names this position.
            const std::size_t at = w.index;
            switch (b) {
            case kRestart:
                if (need_character && !seen_character)
                    return broken("characters before the code 231 at " + at_text(at), 0, "at least 1");
                // A restart begins again at byte 0, and 0xFFFF wraps to 0 on the next read.
                w.index = 0xFFFF;
                return std::nullopt;
            case kFaster:
                if (++w.speed > 32767)
                    return broken("ScrollSpeed after the code 242 at " + at_text(at), w.speed, "at most 32767");
                break;
            case kSlower:
                if (--w.speed < 0)
                    return broken("ScrollSpeed after the code 243 at " + at_text(at), w.speed, "at least 0");
                break;
            case kPush: {
                std::uint8_t op[3];
                if (auto e = operands(w, at, op)) return e;
                // op[0] is first and op[1] is end. op[0] + 1 is computed as int, so first = 255
                // needs end ≥ 256, which no byte can hold, and it is always refused.
                if (op[1] < op[0] + 1)
                    return broken("end of the code 250 at " + at_text(at), op[1],
                                  "at least first + 1 = " + std::to_string(op[0] + 1));
                // Each push adds one active range; a count over kMaxRanges is refused.
                if (++w.ranges > static_cast<long>(L::kMaxRanges))
                    return broken("active colour ranges after the code 250 at " + at_text(at), w.ranges, "at most 20");
                break;
            }
            case kPopRestore:
            case kPop:
                // A pop with no active range is refused before the count is lowered, so ranges
                // never goes negative.
                if (w.ranges < 1)
                    return broken("active colour ranges before the code " + std::to_string(b) + " at " + at_text(at),
                                  w.ranges, "at least 1");
                --w.ranges;
                break;
            case kCopy: {
                std::uint8_t op[3];
                if (auto e = operands(w, at, op)) return e;
                if (op[1] <= op[0])
                    return broken("end of the code 253 at " + at_text(at), op[1],
                                  "greater than first = " + std::to_string(op[0]));
                // Example: first 10, end 20 and dest 250 give 250 + 10 = 260, over 256, and are
                // refused; dest 246 gives exactly 256 and passes.
                if (op[2] + (op[1] - op[0]) > 256)
                    return broken("dest + (end - first) of the code 253 at " + at_text(at),
                                  op[2] + (op[1] - op[0]), "at most 256");
                break;
            }
            default:
                // Any byte that is not one of the control codes is a character.
                seen_character = true;
                w.characters.set(b);
                break;
            }
        }
    }

private:
    std::uint8_t next(Walk& w, std::optional<std::string>& err) {
        // The cast wraps 0xFFFF to 0, which is how both a restart and a starting TextIndex of
        // 0xFFFF reach byte 0. Past the end it sets err and returns 0, and the caller returns err
        // before using that 0.
        w.index = static_cast<std::uint16_t>(w.index + 1);
        if (w.index >= I::kScrollTextBytes) {
            err = broken("ScrollText bytes read without a code 231", w.index, "a code 231 within 4000 bytes");
            return 0;
        }
        return text_[w.index];
    }
    // Reads the three bytes after the code at code_at. An operand at or past the end of ScrollText
    // is refused, and the message names the code's value and its position.
    std::optional<std::string> operands(Walk& w, std::size_t code_at, std::uint8_t (&op)[3]) {
        for (auto& o : op) {
            w.index = static_cast<std::uint16_t>(w.index + 1);
            if (w.index >= I::kScrollTextBytes)
                return broken("operand position of the code " + std::to_string(text_[code_at]) + " at " +
                                  at_text(code_at),
                              w.index, "inside the 4000 bytes of ScrollText");
            o = text_[w.index];
        }
        return std::nullopt;
    }

    L::ConstRef d_;
    const std::uint8_t* text_;
};

// Runs first so that every later check may read fields at their fixed offsets without reading past
// a block.
std::optional<std::string> check_sizes(std::size_t font, std::size_t intro, std::size_t picture) {
    if (font != L::font::kSize) return broken("FontPicture size in bytes", static_cast<long long>(font), "exactly 64000");
    if (intro != I::kSize) return broken("IntroData size in bytes", static_cast<long long>(intro), "exactly 30328");
    if (picture != L::picture::kSize)
        return broken("PictureBlock size in bytes", static_cast<long long>(picture), "exactly 64784");
    return std::nullopt;
}

// Example: ScrollHeight 16 and GlyphWidth 16 need 16 × 336 = 5376 bytes of scroll buffer.
// GlyphWidth is checked first, so a zero or negative width is refused before the product is
// formed.
std::optional<std::string> check_geometry(L::ConstRef d) {
    const long height = d.get(I::ScrollHeight);
    const long width = d.get(I::GlyphWidth);
    if (width < 1) return broken("GlyphWidth", width, "at least 1");
    if (height * (320 + width) > static_cast<long>(I::kScrollBufferBytes))
        return broken("ScrollHeight x (320 + GlyphWidth)", height * (320 + width), "at most 18500");
    // The window is ScrollHeight whole screen rows of 320 bytes from ScrollWindowOffset, and it
    // must end inside the screen.
    const long window_end = d.get(I::ScrollWindowOffset) + 320 * height;
    if (window_end > static_cast<long>(L::kScreenBytes))
        return broken("ScrollWindowOffset + 320 x ScrollHeight", window_end, "at most 64000");
    if (d.get(I::ScrollSpeed) < 0) return broken("ScrollSpeed", d.get(I::ScrollSpeed), "at least 0");
    return std::nullopt;
}

// Ranges already active in the image must describe whole colours inside the palette.
std::optional<std::string> check_active_ranges(L::ConstRef d) {
    // LastRange −1 means no range is active. Otherwise ranges 0 to LastRange are each checked.
    const long last = d.get(I::LastRange);
    if (last < -1 || last >= static_cast<long>(L::kMaxRanges)) return broken("LastRange", last, "-1 to 19");
    for (long i = 0; i <= last; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const long first = d.get(I::RangeFirst, n);
        const long start = d.get(I::RangeStartByte, n), end = d.get(I::RangeEndByte, n);
        const long bytes = d.get(I::RangeBytes, n);
        if (first > 254) return broken(indexed("RangeFirst", i), first, "at most 254");
        // Example: RangeFirst 16 needs RangeStartByte 48. A range of colours 16 to 31 then has
        // RangeEndByte 96 and RangeBytes 96 − 48 = 48.
        if (start != first * 3)
            return broken(indexed("RangeStartByte", i), start, "RangeFirst x 3 = " + std::to_string(first * 3));
        if (end <= start || end % 3 != 0 || end > 765)
            return broken(indexed("RangeEndByte", i), end,
                          "a multiple of 3 above RangeStartByte = " + std::to_string(start) + " and at most 765");
        if (bytes != end - start)
            return broken(indexed("RangeBytes", i), bytes, "RangeEndByte - RangeStartByte = " + std::to_string(end - start));
    }
    return std::nullopt;
}

std::optional<std::string> check_text(L::ConstRef d, std::bitset<256>& characters) {
    const std::uint16_t start = d.get(I::TextIndex);
    // TextIndex is the byte read last. 0xFFFF starts the walk at byte 0, and any value below the
    // last byte leaves at least one byte to read.
    if (start != 0xFFFF && start >= I::kScrollTextBytes - 1)
        return broken("TextIndex", start, "FFFFh (65535) or below 3999");
    TextChecker checker(d);
    // The walk starts from the image's own state: its TextIndex, its ScrollSpeed and LastRange + 1
    // active ranges.
    Walk w{start, d.get(I::ScrollSpeed), d.get(I::LastRange) + 1, {}};
    // From where the image starts reading up to the first restart, then one pass from byte 0.
    if (auto e = checker.run_to_restart(w, false)) return e;
    // Speed and range count at the start of the full pass, compared with their values at its end.
    const long speed_before = w.speed, ranges_before = w.ranges;
    // After the first restart the index is 0xFFFF, so this pass reads from byte 0 to the next
    // restart and must hold at least one character.
    if (auto e = checker.run_to_restart(w, true)) return e;
    // Every later pass repeats this one; a pass that leaves the stack or the speed
    // changed breaks a limit after enough passes.
    if (w.ranges != ranges_before)
        return broken("change of the active colour ranges over one pass of ScrollText", w.ranges - ranges_before,
                      "0 (otherwise the stack of 20 ranges overflows or runs empty)");
    if (w.speed != speed_before)
        return broken("change of ScrollSpeed over one pass of ScrollText", w.speed - speed_before,
                      "0 (otherwise it falls below 0 or overflows)");
    // The set holds the characters of both the lead-in and the full pass.
    characters = w.characters;
    return std::nullopt;
}

// Example: GlyphOffsets[c] 100, ScrollHeight 16 and GlyphWidth 16 give 100 + 15 × 320 + 16 = 4916,
// where the glyph's last row ends in the font block. Height 0 draws no rows, so nothing is
// checked.
std::optional<std::string> check_glyphs(L::ConstRef d, const std::bitset<256>& characters) {
    const long height = d.get(I::ScrollHeight);
    const long width = d.get(I::GlyphWidth);
    if (height == 0) return std::nullopt;
    for (std::size_t c = 0; c < 256; ++c) {
        if (!characters.test(c)) continue;
        const long end = d.get(I::GlyphOffsets, c) + (height - 1) * 320 + width;
        if (end > static_cast<long>(L::font::kSize))
            return broken(indexed("GlyphOffsets", static_cast<long long>(c)) + " + (ScrollHeight - 1) x 320 + GlyphWidth", end,
                          "at most 64000");
    }
    return std::nullopt;
}

std::optional<std::string> check_effects(L::ConstRef d) {
    const auto in_step = d.get(I::SlideInStep);
    // in_step < 1 is tested first, so the modulus never divides by zero. Example: a step of 16
    // divides 400; a step of 30 leaves 10 and is refused.
    if (in_step < 1 || 400 % in_step != 0) return broken("SlideInStep", in_step, "at least 1 and a divisor of 400");
    const auto out_step = d.get(I::SlideOutStep);
    if (out_step < 1) return broken("SlideOutStep", out_step, "at least 1");
    // The slide-out adds the step to a signed 16-bit split line until it passes 401: a
    // larger step wraps it below 401 and the loop never ends.
    if (out_step > 32767) return broken("SlideOutStep", out_step, "at most 32767");
    const std::pair<const char*, const std::uint8_t*> tables[] = {{"EntryTiles", d.ptr(I::EntryTiles)},
                                                                  {"ExitTiles", d.ptr(I::ExitTiles)}};
    // The high nibble of each tile byte is the tile's row; rows above 9 are refused.
    for (const auto& [name, table] : tables)
        for (std::size_t i = 0; i < L::kTileCount; ++i)
            if ((table[i] >> 4) > 9)
                return broken(indexed(name, static_cast<long long>(i)) + " row", table[i] >> 4, "0 to 9");
    // DOS writes the end message up to its first "$": it must hold one.
    const std::uint8_t* message = d.ptr(I::EndMessage);
    // std::find returns the end pointer when no '$' lies within the field's bytes.
    if (std::find(message, message + I::EndMessage.size, '$') == message + I::EndMessage.size)
        return broken("\"$\" bytes in EndMessage", 0, "at least 1 within its 50 bytes");
    if (d.get(I::EndScreenLength) > I::kEndScreenBytes)
        return broken("EndScreenLength", d.get(I::EndScreenLength), "at most 4000");
    return std::nullopt;
}

// Every palette byte must be 0 to 63. Bytes are checked in index order, so the message names the
// first one that is over.
std::optional<std::string> check_palette(L::ConstRef p) {
    const std::uint8_t* palette = p.ptr(L::picture::PicturePalette);
    for (std::size_t i = 0; i < L::kPaletteBytes; ++i)
        if (palette[i] > 63) return broken(indexed("PicturePalette", static_cast<long long>(i)), palette[i], "0 to 63");
    return std::nullopt;
}

} // namespace

// check_text must run before check_glyphs because it fills characters. The intro view is made only
// after the sizes have passed.
std::optional<std::string> check_image(std::span<const std::uint8_t> font, std::span<const std::uint8_t> intro,
                                       std::span<const std::uint8_t> picture) {
    if (auto e = check_sizes(font.size(), intro.size(), picture.size())) return e;
    const L::ConstRef d(intro.data());
    if (auto e = check_geometry(d)) return e;
    if (auto e = check_active_ranges(d)) return e;
    std::bitset<256> characters;
    if (auto e = check_text(d, characters)) return e;
    if (auto e = check_glyphs(d, characters)) return e;
    if (auto e = check_effects(d)) return e;
    return check_palette(L::ConstRef(picture.data()));
}

} // namespace vgaintro::data
