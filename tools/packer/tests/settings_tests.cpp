/*
 * Checks the settings reader and writer: parse_settings turns key = value text into a Settings
 * value, format_settings writes one back, and the round-trip tests require that parsing the
 * formatted text gives an equal Settings. Effects may be given by name or by number, tile orders
 * by pattern name or as a 160-entry list, and ident and end_message as quoted text or as a byte
 * list. Each rejected input must throw a SourceError whose message names the broken limit, and in
 * the cases checked the file and line as well. The last test checks the spiral tile order against
 * the 16 x 10 grid.
 */
#include <gtest/gtest.h>

#include "tools/packer/errors.hpp"
#include "tools/packer/settings.hpp"

namespace packer {
namespace {

TEST(Settings, NamesAndNumbersMeanTheSameStoredValues) {
    const Settings named = parse_settings(
        "pre_effect = fade\nentry_effect = slide  # comment\nexit_effect = tiles\nexit_tiles = spiral\n", "s.txt");
    // The same settings with numbers in place of effect names; equality requires fade, slide and
    // tiles to map to 2, 4 and 3.
    const Settings numbered = parse_settings("pre_effect = 2\nentry_effect = 4\nexit_effect = 3\nexit_tiles = spiral\n", "s.txt");
    EXPECT_EQ(named, numbered);
    EXPECT_EQ(named.entry_effect, 4);
    // Bare numbers such as 0 and 9 are accepted and stored as written.
    EXPECT_EQ(parse_settings("entry_effect = 0", "s").entry_effect, 0);
    EXPECT_EQ(parse_settings("exit_effect = 9", "s").exit_effect, 9);
    // A leading byte order mark must be skipped so that the first key is still recognised.
    EXPECT_EQ(parse_settings("\xEF\xBB\xBFscroll_speed = 5", "s").scroll_speed, 5);  // byte order mark
}

TEST(Settings, QuantisingSettings) {
    // The second reserve uses hex bounds and a row, and its trailing comment must be stripped.
    const Settings s = parse_settings("dither = 0.25\nfit = cover\nreserve = 121..152 from water.png\n"
                                      "reserve = 0x10..0x10 from strip.png row 3  # one colour\n",
                                      "s.txt");
    EXPECT_EQ(s.dither, 0.25);
    EXPECT_EQ(s.fit, "cover");
    // Hex 0x10 reads as 16, and a reserve given without a row stores row 0.
    EXPECT_EQ(s.reserves, (std::vector<Reserve>{{121, 152, "water.png", 0}, {16, 16, "strip.png", 3}}));
    // Empty text yields the defaults: dither 1.0, no fit mode and no reserves.
    const Settings plain = parse_settings("", "s.txt");
    EXPECT_EQ(plain.dither, 1.0);
    EXPECT_EQ(plain.fit, "");
    EXPECT_TRUE(plain.reserves.empty());
}

TEST(Settings, FormattedSettingsReadBackEqual) {
    Settings s;
    // An ident that looks like a comment must come back intact, so the writer has to quote it.
    s.ident = "# not a comment";
    s.pre_effect = 7;  // no name: kept as a number
    s.entry_effect = 2;
    s.exit_effect = 4;
    s.scroll_speed = 0;
    s.window_offset = 320 * 150;
    s.entry_tiles = *tile_pattern("diagonal");
    // (i * 7) % 160 gives 0, 7, 14, ..., a list that matches no named pattern, so the writer must
    // emit it as numbers.
    for (std::size_t i = 0; i < s.exit_tiles.size(); ++i) s.exit_tiles[i] = static_cast<std::uint8_t>((i * 7) % 160);
    const std::string text = format_settings(s);
    EXPECT_EQ(parse_settings(text, "s.txt"), s) << text;
    // A list equal to a named pattern is written by its name.
    EXPECT_NE(text.find("entry_tiles = diagonal\n"), std::string::npos);
}

// IdentText holds 32 bytes of any value, EndMessage 50: what a quoted text cannot give is
// written as a list.
TEST(Settings, IdentAndEndMessageOfAnyBytesReadBackEqual) {
    Settings s;
    // The cases are an embedded zero byte, quotes with #, control characters, high bytes, a full
    // 32 bytes, and the empty string.
    for (const std::string& ident : {std::string("A\0B", 3), std::string("SAY \"HI\" # NOW"), std::string("TAB\tCR\rLF\n"),
                                    std::string("\xFF\x80 caf\xC3\xA9"), std::string(32, '\x01'), std::string()}) {
        s.ident = ident;
        // 49 bytes plus $ make a 50-byte end message, the full EndMessage size.
        s.end_message = std::string(49, '\x07') + "$";
        const std::string text = format_settings(s);
        EXPECT_EQ(parse_settings(text, "s.txt"), s) << text;
    }
    s.ident = "PLAIN TEXT # NOT A COMMENT";
    // With the default end message, format_settings leaves out the end_message line altogether.
    s.end_message = default_end_message();
    const std::string text = format_settings(s);
    EXPECT_NE(text.find("ident = \"PLAIN TEXT # NOT A COMMENT\"\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("end_message"), std::string::npos) << text;

    // Lists accept hex and decimal, separated by commas or spaces, and may continue on the next
    // line.
    const Settings listed = parse_settings("ident = [0x41, 0x42 0 67]\nend_message = [13 10\n 0x48 0x49]\n", "s.txt");
    EXPECT_EQ(listed.ident, std::string("AB\0C", 4));
    // A short end_message is padded to 50 bytes with $: 4 given bytes plus 46.
    EXPECT_EQ(listed.end_message, "\r\nHI" + std::string(46, '$'));
}

TEST(Settings, NumbersAreDecimalOrHexNeverOctal) {
    // A leading zero does not mean octal: 010 is ten and 03 is three; a sign may precede a hex
    // number.
    const Settings s = parse_settings("slide_in_step = 010\nscroll_speed = -0x10\nwindow_offset = 0x0140\nexit_effect = 03\n", "s");
    EXPECT_EQ(s.slide_in_step, 10);
    EXPECT_EQ(s.scroll_speed, -16);
    EXPECT_EQ(s.window_offset, 320);
    EXPECT_EQ(s.exit_effect, 3);
}

TEST(Settings, TileListsMayRunOverLines) {
    std::string list = "exit_tiles = [\n";
    // Writes 159 down to 0 with a line break after every 16th value, so the list spans ten lines.
    for (int i = 0; i < 160; ++i) list += std::to_string(159 - i) + (i % 16 == 15 ? "\n" : ", ");
    const Settings s = parse_settings(list + "]\n", "s");
    EXPECT_EQ(s.exit_tiles.front(), 159);
    EXPECT_EQ(s.exit_tiles.back(), 0);
}

TEST(Settings, BadValuesNameTheLineAndTheLimit) {
    const std::pair<std::string, std::string> cases[] = {
        {"slide_in_step = 65536", "s.txt:1: SlideInStep = 65536 breaks the limit: 0 to 65535"},
        {"fade_in_steps = 256", "FadeInSteps = 256 breaks the limit: 0 to 255"},
        {"scroll_speed = 40000", "ScrollSpeed = 40000 breaks the limit: -32768 to 32767"},
        {"ident = \"123456789012345678901234567890123\"", "ident length = 33 breaks the limit: at most 32"},
        {"\n\nexit_tiles = [1 2 3]", "s.txt:3: ExitTiles tiles = 3 breaks the limit: exactly 160"},
        {"exit_tiles = [1 2 3", "the list needs a closing ]"},
        {"exit_tiles = sideways", "unknown tile pattern \"sideways\""},
        {"entry_effect = wipe", "unknown effect \"wipe\""},
        {"speed = 3", "unknown setting \"speed\""},
        {"scroll_speed = 3\nscroll_speed = 4", "s.txt:2: scroll_speed is given twice"},
        {"scroll_height = tall", "\"tall\" is not a number"},
        {"text_encoding = latin1", "text_encoding"},
        {"just words", "expected key = value"},
        {"ident = [1 2 3", "ident: the list needs a closing ]"},
        {"ident = [256]", "ident[0] = 256 breaks the limit: 0 to 255"},
        {"ident = [" + std::string(33 * 2, ' ').replace(0, 0, "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1") + "]",
         "ident length = 33 breaks the limit: at most 32"},
        {"end_message = \"BYE\"", "end_message: write a [list] of byte values"},
        {"end_message = [" + std::string(51 * 2, ' ').replace(0, 0, "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1") + "]",
         "end_message length = 51 breaks the limit: at most 50"},
        {"slide_in_step = 0x", "\"0x\" is not a number"},
        {"slide_in_step = 1e3", "\"1e3\" is not a number"},
    };
    for (const auto& [text, message] : cases) {
        try {
            // Any input that parses counts as a failure; an exception other than SourceError
            // escapes and fails the test.
            parse_settings(text, "s.txt");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const SourceError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(TileOrders, SpiralRunsClockwiseFromTheMiddleToTheTopLeft) {
    const TileOrder spiral = *tile_pattern("spiral");
    // Counts how often each tile 0..159 appears; every count must be 1, so the order is a
    // permutation.
    std::array<int, 160> seen{};
    for (std::uint8_t t : spiral) ++seen[t];
    for (int count : seen) EXPECT_EQ(count, 1);
    // First runs: row 4 columns 5..11, then row 5 columns 11..4, then row 4 column 4.
    const std::uint8_t start[] = {0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x5B, 0x5A, 0x59,
                                  0x58, 0x57, 0x56, 0x55, 0x54, 0x44, 0x34};
    for (std::size_t i = 0; i < std::size(start); ++i) EXPECT_EQ(spiral[i], start[i]) << i;
    // Last run: column 0 from row 8 up to row 0, the top-left tile last.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(spiral[151 + static_cast<std::size_t>(i)], (8 - i) * 16);
    // Every step moves to a neighbouring tile.
    for (std::size_t i = 1; i < spiral.size(); ++i) {
        // Row is index / 16 and column is index % 16; a distance of 1 means an orthogonal
        // neighbour.
        const int dr = std::abs(spiral[i] / 16 - spiral[i - 1] / 16), dc = std::abs(spiral[i] % 16 - spiral[i - 1] % 16);
        EXPECT_EQ(dr + dc, 1) << "step " << i;
    }
    EXPECT_EQ(tile_pattern_name(spiral), "spiral");
    TileOrder reversed(spiral);
    std::reverse(reversed.begin(), reversed.end());
    // The reversed spiral is recognised under its own name.
    EXPECT_EQ(tile_pattern_name(reversed), "spiral-reverse");
}

} // namespace
} // namespace packer
