// Every image that check accepts unpacks into sources that pack into the same bytes, but for
// the documented exception: working storage and bytes that no code reads come back at their
// start values (start_state).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

#include "tools/packer/errors.hpp"
#include "tools/packer/pack.hpp"
#include "tools/packer/tests/source_fixture.hpp"
#include "tools/packer/tile_orders.hpp"
#include "vgaintro/data/layout.hpp"
#include "vgaintro/data/validate.hpp"

namespace packer {
namespace {

namespace fs = std::filesystem;
namespace L = vgaintro::layout;
namespace I = vgaintro::layout::intro;
using testing::SourceDir;

constexpr std::uint8_t kRestart = 231, kFaster = 242, kSlower = 243, kPush = 250, kPop = 251, kFreeze = 252, kCopy = 253;

bool is_code(int b) { return b == kRestart || b == kFaster || b == kSlower || (b >= kPush && b <= kCopy); }

class Generator {
public:
    explicit Generator(std::uint32_t seed) : rng_(seed) {}

    long below(long n) { return std::uniform_int_distribution<long>(0, n - 1)(rng_); }
    long between(long low, long high) { return std::uniform_int_distribution<long>(low, high)(rng_); }
    bool chance(int percent) { return below(100) < percent; }
    std::uint8_t byte() { return static_cast<std::uint8_t>(below(256)); }

    // A random image that check_image accepts. Mid-show images (TextIndex inside the text,
    // active colour ranges, the speed changed) when mid_show.
    Blocks image(bool mid_show) {
        Blocks b{std::vector<std::uint8_t>(L::font::kSize), std::vector<std::uint8_t>(I::kSize),
                 std::vector<std::uint8_t>(L::picture::kSize)};
        // Working storage and unread bytes: anything.
        for (auto& v : b.intro) v = byte();
        for (auto& v : b.picture) v = byte();
        L::Ref d(b.intro.data());

        // Geometry: ScrollHeight x (320 + GlyphWidth) <= 18500.
        const long height = chance(5) ? 0 : between(1, 57);
        const long width = height == 0 ? between(1, 65535) : between(1, std::min(400L, 18500 / height - 320));
        d.set(I::ScrollHeight, static_cast<std::uint16_t>(height));
        d.set(I::GlyphWidth, static_cast<std::uint16_t>(width));
        d.set(I::ScrollWindowOffset, static_cast<std::uint16_t>(below(64000 - 320 * height + 1)));

        // The font: a drawn one (few colours, glyphs on a grid, blank elsewhere) or any bytes.
        const bool drawn = chance(40) && height > 0;
        const long reach = height == 0 ? 0 : (height - 1) * 320 + width;  // bytes a glyph spans
        std::array<std::uint16_t, 256> offsets{};
        for (auto& o : offsets) {
            if (chance(30)) continue;  // at 0
            o = drawn ? static_cast<std::uint16_t>(below((64000 - reach) / width + 1) * width)
                      : static_cast<std::uint16_t>(chance(20) ? below(65536) : below(64001 - reach));
        }
        if (drawn) {
            const int colours = static_cast<int>(between(1, 30));
            for (std::uint16_t o : offsets)
                for (long y = 0; y < height; ++y)
                    for (long x = 0; x < width; ++x)
                        if (chance(30)) b.font[static_cast<std::size_t>(o + y * 320 + x)] = static_cast<std::uint8_t>(below(colours));
        } else {
            for (auto& v : b.font) v = byte();
        }

        // The text: a first pass that keeps every limit, its restart, then any bytes.
        speed_ = between(0, 5);
        std::vector<std::pair<int, int>> ranges;  // active colour ranges: first, end
        std::vector<std::uint8_t> text;
        std::vector<std::uint8_t> shown;
        struct Moment {
            std::size_t index;
            long speed;
            std::vector<std::pair<int, int>> ranges;
        };
        std::vector<Moment> moments;  // where a show saved mid-show may stand
        long speed = speed_;
        const long tokens = between(1, 300);
        for (long t = 0; t < tokens; ++t) {
            const long kind = below(10);
            if (kind == 0 && speed < 32767) {
                text.push_back(kFaster);
                ++speed;
            } else if (kind == 1 && speed > 0) {
                text.push_back(kSlower);
                --speed;
            } else if (kind == 2 && ranges.size() < 20) {
                const int first = static_cast<int>(below(255)), end = static_cast<int>(between(first + 1, 255));
                text.insert(text.end(), {kPush, static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(end), byte()});
                ranges.emplace_back(first, end);
            } else if (kind == 3 && !ranges.empty()) {
                text.push_back(chance(50) ? kPop : kFreeze);
                ranges.pop_back();
            } else if (kind == 4) {
                const int first = static_cast<int>(below(255)), end = static_cast<int>(between(first + 1, 255));
                const int to = static_cast<int>(below(256 - (end - first) + 1));
                text.insert(text.end(), {kCopy, static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(end),
                                         static_cast<std::uint8_t>(to)});
            } else {
                std::uint8_t c = 0;
                do c = byte();
                while (is_code(c));
                text.push_back(c);
                shown.push_back(c);
            }
            moments.push_back({text.size() - 1, speed, ranges});
        }
        if (shown.empty()) {
            text.push_back('A');
            shown.push_back('A');
        }
        // Back to where the pass began.
        for (; speed < speed_; ++speed) text.push_back(kFaster);
        for (; speed > speed_; --speed) text.push_back(kSlower);
        for (; !ranges.empty(); ranges.pop_back()) text.push_back(kFreeze);
        text.push_back(kRestart);
        // What follows the restart is never read from the start: any bytes, up to the end of
        // the 4000 bytes now and then (a code there is cut off).
        const long tail = chance(20) ? static_cast<long>(I::kScrollTextBytes - text.size()) : below(200);
        for (long i = 0; i < tail && text.size() < I::kScrollTextBytes; ++i)
            text.push_back(chance(10) ? static_cast<std::uint8_t>(chance(50) ? kPush : kCopy) : byte());
        std::fill_n(d.ptr(I::ScrollText), I::kScrollTextBytes, std::uint8_t{0});
        std::copy(text.begin(), text.end(), d.ptr(I::ScrollText));

        for (std::uint8_t c : shown)
            if (offsets[c] + reach > 64000) offsets[c] = static_cast<std::uint16_t>(drawn ? 0 : below(64001 - reach));
        for (std::size_t c = 0; c < 256; ++c) d.set(I::GlyphOffsets, c, offsets[c]);

        d.set(I::TextIndex, std::uint16_t{0xFFFF});
        d.set(I::ScrollSpeed, static_cast<std::int16_t>(speed_));
        d.set(I::LastRange, std::int16_t{-1});
        if (mid_show) {
            const Moment& m = moments[static_cast<std::size_t>(below(static_cast<long>(moments.size())))];
            d.set(I::TextIndex, static_cast<std::uint16_t>(m.index));
            d.set(I::ScrollSpeed, static_cast<std::int16_t>(m.speed));
            d.set(I::LastRange, static_cast<std::int16_t>(static_cast<long>(m.ranges.size()) - 1));
            for (std::size_t i = 0; i < m.ranges.size(); ++i) {
                const auto [first, end] = m.ranges[i];
                d.set(I::RangeFirst, i, static_cast<std::uint16_t>(first));
                d.set(I::RangeStartByte, i, static_cast<std::uint16_t>(first * 3));
                d.set(I::RangeEndByte, i, static_cast<std::uint16_t>(end * 3));
                d.set(I::RangeBytes, i, static_cast<std::uint16_t>((end - first) * 3));
            }
        }

        // Settings of every kind.
        d.set(I::PreEffect, chance(50) ? static_cast<std::uint8_t>(below(3)) : byte());
        d.set(I::EntryEffect, chance(50) ? static_cast<std::uint8_t>(below(5)) : byte());
        d.set(I::ExitEffect, chance(50) ? static_cast<std::uint8_t>(below(5)) : byte());
        static const int kDivisors[] = {1, 2, 4, 5, 8, 10, 16, 20, 25, 40, 50, 80, 100, 200, 400};
        d.set(I::SlideInStep, static_cast<std::uint16_t>(kDivisors[below(15)]));
        d.set(I::SlideOutStep, static_cast<std::uint16_t>(between(1, 32767)));
        d.set(I::FadeOutSteps, byte());
        d.set(I::FadeInSteps, byte());
        for (auto tiles : {d.ptr(I::EntryTiles), d.ptr(I::ExitTiles)}) {
            static const char* kPatterns[] = {"zero", "rows", "columns", "diagonal", "spiral", "spiral-reverse"};
            if (chance(30)) {
                const TileOrder order = *tile_pattern(kPatterns[below(6)]);
                std::copy(order.begin(), order.end(), tiles);
            } else {
                for (std::size_t i = 0; i < L::kTileCount; ++i) tiles[i] = static_cast<std::uint8_t>(below(10) * 16 + below(16));
            }
        }
        d.set(I::EndScreenLength, static_cast<std::uint16_t>(below(4001)));
        for (std::size_t i = 0; i < I::kEndScreenBytes; ++i) d.ptr(I::EndScreen)[i] = byte();
        std::uint8_t* message = d.ptr(I::EndMessage);
        if (chance(30)) {
            const std::string standard = default_end_message();
            std::copy(standard.begin(), standard.end(), message);
        } else {
            message[below(50)] = '$';
        }
        std::uint8_t* ident = d.ptr(I::IdentText);
        if (chance(50)) {
            std::fill_n(ident, 32, std::uint8_t{0});
            const long n = below(33);
            for (long i = 0; i < n; ++i) ident[i] = static_cast<std::uint8_t>(between(0x20, 0x7E));
        }

        // The picture: a palette of 6-bit levels, any pixels.
        for (std::size_t i = 0; i < L::kPaletteBytes; ++i) b.picture[L::picture::PicturePalette.offset + i] = static_cast<std::uint8_t>(below(64));
        return b;
    }

private:
    std::mt19937 rng_;
    long speed_ = 0;
};

std::string first_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    const auto [i, j] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (i == a.end() && j == b.end()) return "none";
    return "at byte " + std::to_string(i - a.begin());
}

TEST(RoundTrip, EveryAcceptedImagePacksBackFromItsSources) {
    SourceDir dir;
    int pixel_fonts = 0, drawn_fonts = 0;
    // PACKER_ROUND_TRIP_IMAGES=N tries more images (the default keeps the test quick).
    const char* count = std::getenv("PACKER_ROUND_TRIP_IMAGES");
    const std::uint32_t images = count ? static_cast<std::uint32_t>(std::strtoul(count, nullptr, 10)) : 120;
    for (std::uint32_t seed = 1; seed <= images; ++seed) {
        Generator gen(seed);
        const Blocks image = gen.image(seed % 4 == 0);
        ASSERT_EQ(vgaintro::data::check_image(image.font, image.intro, image.picture), std::nullopt) << "seed " << seed;
        const Blocks expected = start_state(image);
        ASSERT_EQ(vgaintro::data::check_image(expected.font, expected.intro, expected.picture), std::nullopt) << "seed " << seed;

        const std::string out = dir.path("unpacked-" + std::to_string(seed)).string();
        Blocks again;
        try {
            unpack(image, out);
            again = pack(out + "/settings.txt");
        } catch (const SourceError& e) {
            FAIL() << "seed " << seed << ": " << e.what();
        }
        EXPECT_EQ(again.font, expected.font) << "seed " << seed << ": font " << first_difference(again.font, expected.font);
        EXPECT_EQ(again.intro, expected.intro) << "seed " << seed << ": intro " << first_difference(again.intro, expected.intro);
        EXPECT_EQ(again.picture, expected.picture) << "seed " << seed << ": picture " << first_difference(again.picture, expected.picture);
        // The sources of the start state are the same sources.
        EXPECT_EQ(start_state(again), again);
        std::ifstream font(out + "/font.txt");
        std::string first_lines, line;
        for (int i = 0; i < 3 && std::getline(font, line); ++i) first_lines += line + "\n";
        (first_lines.find("pixels") != std::string::npos ? pixel_fonts : drawn_fonts)++;
        fs::remove_all(out);
    }
    // Both forms of the font were tried.
    EXPECT_GT(pixel_fonts, 10);
    EXPECT_GT(drawn_fonts, 10);
}

// Images that pack writes are their own start state: nothing to say about them.
TEST(RoundTrip, PackedImagesHaveNoNotes) {
    for (const char* image : {"vgaintro/data", "vgaintro/showcase"}) {
        const Blocks b = pack((testing::source_dir() / image / "settings.txt").string());
        EXPECT_EQ(start_state(b), b) << image;
        EXPECT_TRUE(round_trip_notes(b).empty()) << image;
    }
}

TEST(RoundTrip, NotesNameTheFieldsThatComeBackAtStartValues) {
    SourceDir dir;
    Blocks b = pack(dir.settings());
    L::Ref d(b.intro.data());
    d.ptr(I::Filler)[3] = 1;
    d.set(I::TextIndex, std::uint16_t{1});  // after "AB" (speed 2 all along)
    auto notes = round_trip_notes(b);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "unpacked sources give these fields their start values (working storage, unread bytes): TextIndex, Filler");

    // A colour range active at the start of every pass: a show that began afresh never has
    // one, and without it the text pops a range that was never pushed.
    const std::uint8_t text[] = {kPop, 'B', kPush, 1, 5, 0, kRestart};
    std::fill_n(d.ptr(I::ScrollText), I::kScrollTextBytes, std::uint8_t{0});
    std::copy(std::begin(text), std::end(text), d.ptr(I::ScrollText));
    d.ptr(I::Filler)[3] = 0;
    d.set(I::TextIndex, std::uint16_t{1});  // the pop and "B" read: no range active now
    ASSERT_EQ(vgaintro::data::check_image(b.font, b.intro, b.picture), std::nullopt);
    notes = round_trip_notes(b);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "unpacked sources give these fields their start values (working storage, unread bytes): TextIndex");
    EXPECT_EQ(notes[1],
              "from its start values the image breaks a limit, so its unpacked sources do not pack: active colour ranges "
              "before the code 251 at ScrollText[0] = 0 breaks the limit: at least 1");
}

// A show saved mid-pass comes back with the speed that its passes start with.
TEST(RoundTrip, MidShowSpeedComesBackAsThePassStartsIt) {
    SourceDir dir;
    dir.write("scroll.txt", "{slower}{slower}A{faster}{faster}{restart}");
    Blocks b = pack(dir.settings());  // scroll_speed = 2
    L::Ref d(b.intro.data());
    d.set(I::TextIndex, std::uint16_t{2});  // "A" read at speed 0
    d.set(I::ScrollSpeed, std::int16_t{0});
    ASSERT_EQ(vgaintro::data::check_image(b.font, b.intro, b.picture), std::nullopt);
    const Blocks start = start_state(b);
    EXPECT_EQ(L::ConstRef(start.intro.data()).get(I::ScrollSpeed), 2);
    EXPECT_EQ(start, pack(dir.settings()));
    unpack(b, dir.path("again").string());
    EXPECT_EQ(pack(dir.path("again/settings.txt").string()), start);
}

// Glyph pixels in the font's last 7 bytes were overwritten by IntroData's first 7 bytes.
TEST(RoundTrip, GlyphInTheLastPixelsOfTheFontIsKept) {
    SourceDir dir;
    dir.write("font.txt", "height 8\ncolour . 0\ncolour # 1\nglyph A\n" + std::string(8, '\n') +
                              "glyph B at 61753\n.......\n.......\n.......\n.......\n.......\n.......\n.......\n###.###\n");
    dir.write("scroll.txt", "AB{restart}");
    dir.set("glyph_width", "7");
    const Blocks b = pack(dir.settings());
    EXPECT_EQ(std::vector<std::uint8_t>(b.font.end() - 7, b.font.end()), (std::vector<std::uint8_t>{1, 1, 1, 0, 1, 1, 1}));
    EXPECT_TRUE(std::equal(b.font.end() - 7, b.font.end(), b.intro.begin()));  // the overlap holds
}

} // namespace
} // namespace packer
