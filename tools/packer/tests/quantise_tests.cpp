// Truecolour and greyscale pictures: quantised to the VGA's palette around reserved colours,
// fitted to 320 x 200 when the settings say so, refused with their size otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>

#include <png.h>
#include <sys/wait.h>

#include "pc/vga.hpp"
#include "testsupport/files.hpp"
#include "testsupport/headless_run.hpp"
#include "tools/packer/errors.hpp"
#include "tools/packer/pack.hpp"
#include "tools/packer/png_io.hpp"
#include "tools/packer/quantise.hpp"
#include "tools/packer/tests/source_fixture.hpp"
#include "vgaintro/data/layout.hpp"

namespace packer {
namespace {

namespace fs = std::filesystem;
namespace L = vgaintro::layout;
using testing::SourceDir;

RgbaImage blank(int width, int height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    return image;
}

void put(RgbaImage& image, int x, int y, int r, int g, int b, int a = 255) {
    std::uint8_t* px = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4];
    px[0] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
    px[1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
    px[2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
    px[3] = static_cast<std::uint8_t>(a);
}

// 32 colours of a water ramp, as an artist would give them in a strip: distinct 8-bit colours.
std::vector<Rgb8> water_colours() {
    std::vector<Rgb8> out;
    for (int k = 0; k < 32; ++k) {
        const double wave = 0.5 + 0.5 * std::cos(2 * M_PI * k / 32);
        out.push_back({static_cast<std::uint8_t>(10 + 3 * k), static_cast<std::uint8_t>(40 + 120 * wave),
                       static_cast<std::uint8_t>(120 + 130 * wave)});
    }
    return out;
}

// Something like a photograph: a sky of two gradients, hills in noise, grain everywhere; and a
// band of water painted in the strip's colours (rows 150 to 169).
RgbaImage photograph(int width = 320, int height = 200) {
    RgbaImage image = blank(width, height);
    std::mt19937 rng(1234);
    std::normal_distribution<double> grain(0, 6);
    const auto water = water_colours();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            const double hill = 0.55 + 0.1 * std::sin(u * 9) + 0.05 * std::sin(u * 31 + 1);
            double r, g, b;
            if (v < hill) {
                r = 40 + 200 * v + 60 * u;
                g = 80 + 120 * v;
                b = 200 - 60 * v + 40 * std::sin(u * 3);
            } else {
                r = 60 + 80 * std::sin(x * 0.05) * std::sin(y * 0.07) + 40 * u;
                g = 110 + 60 * std::sin(x * 0.021 + y * 0.03);
                b = 40 + 30 * v;
            }
            put(image, x, y, static_cast<int>(r + grain(rng)), static_cast<int>(g + grain(rng)), static_cast<int>(b + grain(rng)));
            if (height == 200 && y >= 150 && y < 170) {
                const Rgb8 c = water[static_cast<std::size_t>((x + y) % 32)];
                put(image, x, y, c.r, c.g, c.b);
            }
        }
    return image;
}

void write_strip(const SourceDir& dir, const std::string& name, const std::vector<std::vector<Rgb8>>& rows) {
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.size());
    RgbaImage strip = blank(static_cast<int>(width), static_cast<int>(rows.size()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            put(strip, static_cast<int>(x), static_cast<int>(y), rows[y][x].r, rows[y][x].g, rows[y][x].b);
    write_rgba_png(dir.path(name).string(), strip, false);
}

// The fixture's font names colours 0, 1 and 2: they are reserved as black, white and red.
void reserve_font_colours(const SourceDir& dir) {
    write_strip(dir, "font-colours.png", {{{0, 0, 0}, {255, 255, 255}, {255, 0, 0}}});
    dir.write("settings.txt", testsupport::read_file(dir.path("settings.txt")) + "reserve = 0..2 from font-colours.png\n");
}

struct Packed {
    std::vector<std::uint8_t> palette;  // 768 levels
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> shown;    // 8-bit RGB of each pixel as the DAC shows it
};

Packed packed_picture(const Blocks& b) {
    const L::ConstRef p(b.picture.data());
    Packed out;
    out.palette.assign(p.ptr(L::picture::PicturePalette), p.ptr(L::picture::PicturePalette) + 768);
    out.pixels.assign(p.ptr(L::picture::PicturePixels), p.ptr(L::picture::PicturePixels) + L::kScreenBytes);
    for (std::uint8_t i : out.pixels)
        for (int c = 0; c < 3; ++c) out.shown.push_back(pc::dac_to_8bit(out.palette[i * 3u + static_cast<unsigned>(c)]));
    return out;
}

std::string refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const SourceError& e) {
        return e.what();
    }
    return "(packed)";
}

// A photograph with a reserved water range, packed by the packer command, plays in vgaintro;
// its palette keeps the 6-bit DAC, the reserved range holds the strip's colours in order, and
// only the water's pixels take them.
TEST(PackerTruecolour, PhotographPacksAndPlays) {
    SourceDir dir;
    write_rgba_png(dir.path("picture.png").string(), photograph(), false);
    write_strip(dir, "water.png", {water_colours()});
    reserve_font_colours(dir);
    dir.write("settings.txt", testsupport::read_file(dir.path("settings.txt")) + "reserve = 121..152 from water.png\n");
    dir.write("scroll.txt", "AB{push 121 153 0}  ab{pop}{restart}\n");

    const fs::path packer_tool = testsupport::build_dir() / "tools/packer/packer";
    const std::string command = "'" + packer_tool.string() + "' pack '" + dir.settings() + "' '" + dir.path("out").string() +
                                "' >'" + dir.path("stdout.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_NE(testsupport::read_file(dir.path("stdout.txt")).find("picture quantised to"), std::string::npos);
    const testsupport::RunResult run = testsupport::run_headless(
        {.exe = testsupport::program("vgaintro"), .dir = dir.path(""), .args = {"--image=" + dir.path("out").string(), "--max-ms=1500"}});
    EXPECT_EQ(run.exit_code, 124) << run.stderr_text;

    // Another size is refused by the command, as a source that breaks a limit.
    write_rgba_png(dir.path("wide.png").string(), photograph(321, 200), false);
    dir.set("picture", "wide.png");
    const std::string refused = "'" + packer_tool.string() + "' pack '" + dir.settings() + "' '" + dir.path("out2").string() +
                                "' 2>'" + dir.path("stderr.txt").string() + "'";
    const int status = std::system(refused.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 65) << status;
    EXPECT_EQ(testsupport::read_file(dir.path("stderr.txt")),
              "packer: " + dir.path("wide.png").string() +
                  ": picture width = 321 breaks the limit: exactly 320 (fit = stretch, contain or cover scales a picture "
                  "of another size)\n");

    const Packed p = packed_picture(read_blocks(dir.path("out").string()));
    EXPECT_TRUE(std::all_of(p.palette.begin(), p.palette.end(), [](int v) { return v <= 63; }));
    const auto water = water_colours();
    for (std::size_t k = 0; k < water.size(); ++k) {
        const std::size_t i = 121 + k;
        EXPECT_EQ(p.palette[i * 3], dac8_to_6(water[k].r)) << i;
        EXPECT_EQ(p.palette[i * 3 + 1], dac8_to_6(water[k].g)) << i;
        EXPECT_EQ(p.palette[i * 3 + 2], dac8_to_6(water[k].b)) << i;
    }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int index = p.pixels[static_cast<std::size_t>(y * 320 + x)];
            if (y >= 150 && y < 170) ASSERT_EQ(index, 121 + (x + y) % 32) << x << "," << y;
            else ASSERT_TRUE(index > 2 && (index < 121 || index > 152)) << x << "," << y << " took reserved colour " << index;
        }
}

// The packed picture against its source, on libimagequant's scale (mean_square_error), as the
// VGA shows it: undithered, it differs by no more than the quantiser's reported error
// (liq_get_quantization_error, for its 8-bit palette) and what the DAC's 6 bits alone cost the
// source (the source against itself taken to 6 bits). Dithering spends more of that error to
// look smoother; the report gives the figure either way.
TEST(PackQuantised, ErrorWithinTheQuantisersReport) {
    const RgbaImage source = photograph();
    std::vector<std::uint8_t> six_bit;
    for (std::size_t i = 0; i < source.rgba.size(); ++i)
        if (i % 4 != 3) six_bit.push_back(pc::dac_to_8bit(dac8_to_6(source.rgba[i])));
    const double dac_error = mean_square_error(source, six_bit);
    for (const char* dither : {"0", "1"}) {
        SourceDir dir;
        write_rgba_png(dir.path("picture.png").string(), source, false);
        reserve_font_colours(dir);
        dir.set("dither", dither);
        PictureReport report;
        const Packed p = packed_picture(pack(dir.settings(), nullptr, &report));
        ASSERT_TRUE(report.quantised);
        EXPECT_EQ(report.reserved, 3);
        EXPECT_GT(report.colours, 200);
        EXPECT_NEAR(mean_square_error(source, p.shown), report.error, 1e-9);
        EXPECT_GT(report.quantiser_error, 0);
        EXPECT_GT(report.error, dac_error);
        if (std::string(dither) == "0") {
            EXPECT_LE(report.error, report.quantiser_error + dac_error) << "DAC alone " << dac_error;
        }
    }
}

// dither = 0 maps every source colour to one palette entry, so flat areas stay flat; dither = 1
// mixes entries where the palette lacks a colour.
TEST(PackQuantised, DitherSetting) {
    RgbaImage source = blank(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // Flat tiles of 16 x 10 in 400 colours: more than the palette holds.
            const int tile = (y / 10) * 20 + x / 16;
            put(source, x, y, (tile * 37) % 256, (tile * 91) % 256, (tile * 13 + 40) % 256);
        }
    auto mixed_tiles = [&](const char* dither) {
        SourceDir dir;
        write_rgba_png(dir.path("picture.png").string(), source, false);
        reserve_font_colours(dir);
        dir.set("dither", dither);
        const Packed p = packed_picture(pack(dir.settings()));
        int mixed = 0;
        for (int tile = 0; tile < 400; ++tile) {
            std::set<int> indices;
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 16; ++x) indices.insert(p.pixels[static_cast<std::size_t>((tile / 20 * 10 + y) * 320 + tile % 20 * 16 + x)]);
            mixed += indices.size() > 1;
        }
        return mixed;
    };
    EXPECT_EQ(mixed_tiles("0"), 0);
    EXPECT_GT(mixed_tiles("1"), 50);
}

// A greyscale PNG (colour type 0, or 4 with alpha) of 8-bit levels.
void write_grey_png(const fs::path& path, int width, int height, const std::function<std::pair<int, int>(int, int)>& level_alpha,
                    bool alpha) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row;
    for (int y = 0; y < height; ++y) {
        row.clear();
        for (int x = 0; x < width; ++x) {
            const auto [level, a] = level_alpha(x, y);
            row.push_back(static_cast<png_byte>(level));
            if (alpha) row.push_back(static_cast<png_byte>(a));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Greyscale pictures, and pictures with alpha (laid over black), are quantised too.
TEST(PackQuantised, GreyscaleAndAlpha) {
    SourceDir dir;
    reserve_font_colours(dir);
    auto near = [](const std::vector<std::uint8_t>& shown, std::size_t pixel, std::array<int, 3> want) {
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(shown[pixel * 3 + c] - want[c]) > 4) return false;
        return true;
    };
    RgbaImage picture = blank(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) put(picture, x, y, 200, 100, 50, x < 160 ? 255 : x < 240 ? 128 : 0);
    write_rgba_png(dir.path("picture.png").string(), picture, true);
    Packed p = packed_picture(pack(dir.settings()));
    EXPECT_TRUE(near(p.shown, 0, {200, 100, 50}));
    EXPECT_TRUE(near(p.shown, 200, {100, 50, 25}));
    EXPECT_TRUE(near(p.shown, 300, {0, 0, 0}));

    for (bool alpha : {false, true}) {
        write_grey_png(dir.path("picture.png"), 320, 200, [](int x, int) { return std::pair{x * 255 / 319, x < 300 ? 255 : 0}; }, alpha);
        p = packed_picture(pack(dir.settings()));
        for (int x = 0; x < 320; ++x) {
            const int level = alpha && x >= 300 ? 0 : x * 255 / 319;
            EXPECT_TRUE(near(p.shown, static_cast<std::size_t>(320 * 7 + x), {level, level, level})) << x << " alpha " << alpha;
        }
    }
}

// Another size is refused with the size named, unless fit says how to scale it.
TEST(PackQuantised, SizeAndFit) {
    SourceDir dir;
    reserve_font_colours(dir);
    RgbaImage big = blank(640, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 640; ++x) put(big, x, y, 255, 0, 0);
    write_rgba_png(dir.path("picture.png").string(), big, false);
    const std::string message = refusal([&] { pack(dir.settings()); });
    EXPECT_NE(message.find("picture.png: picture width = 640 breaks the limit: exactly 320"), std::string::npos) << message;

    // 640 x 300 into 320 x 200: stretch fills it; contain scales by 1/2 (150 rows, bars of 25
    // above and below); cover scales by 2/3 and keeps the middle.
    const struct {
        const char* fit;
        int row;
        bool red;
    } cases[] = {{"stretch", 0, true}, {"stretch", 199, true}, {"contain", 0, false}, {"contain", 24, false},
                 {"contain", 25, true}, {"contain", 174, true}, {"contain", 175, false}, {"cover", 0, true}};
    for (const auto& c : cases) {
        dir.set("fit", c.fit);
        const Packed p = packed_picture(pack(dir.settings()));
        const std::size_t at = static_cast<std::size_t>(c.row * 320 + 100) * 3;
        EXPECT_EQ(p.shown[at], c.red ? 255 : 0) << c.fit << " row " << c.row;
    }
    // Fitting decodes pictures only up to a size; the header says which before any row.
    write_rgba_png(dir.path("picture.png").string(), blank(2049, 4), false);
    EXPECT_NE(refusal([&] { pack(dir.settings()); }).find("picture width = 2049 breaks the limit: at most 2048"), std::string::npos);
}

// Reserves that cannot be kept, and settings of the new kind that are wrong, are refused.
TEST(PackQuantised, ReserveAndSettingRefusals) {
    const struct {
        const char* lines;
        const char* message;
    } cases[] = {
        {"reserve = 121..152 from water.png", "water.png: reserve 121..152 strip width = 16 breaks the limit: at least the 32 colours"},
        {"reserve = 121..136 from water.png row 1", "water.png: reserve 121..136 row = 1 breaks the limit: below the strip's height, 1"},
        {"reserve = 121..136 from water.png\nreserve = 130..140 from water.png", "reserve 130..140 overlaps reserve 121..136"},
        {"reserve = 136..121 from water.png", "reserve last index = 121 breaks the limit: at least the first, 136"},
        {"reserve = 121..256 from water.png", "reserve last index = 256 breaks the limit: 0 to 255"},
        {"reserve = 121..136 water.png", "reserve: write FIRST..LAST from FILE.png"},
        {"reserve = 121..136 from nowhere.png", "nowhere.png"},
        {"dither = 1.5", "dither = 1.5 breaks the limit: 0 to 1"},
        {"dither = some", "dither: \"some\" is not a number"},
        {"fit = squash", "fit: \"squash\" (stretch, contain or cover)"},
        {"reserve = 0..255 from all.png", "which no reserved colour gives, and the reserves hold all 256 colours"},
    };
    for (const auto& c : cases) {
        SourceDir dir;
        write_rgba_png(dir.path("picture.png").string(), photograph(), false);
        std::vector<Rgb8> sixteen(16, Rgb8{1, 2, 3});
        for (std::size_t i = 0; i < 16; ++i) sixteen[i].r = static_cast<std::uint8_t>(i);
        write_strip(dir, "water.png", {sixteen});
        write_strip(dir, "all.png", {std::vector<Rgb8>(256)});
        dir.write("settings.txt", testsupport::read_file(dir.path("settings.txt")) + c.lines + "\n");
        const std::string message = refusal([&] { pack(dir.settings()); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.lines << "\n" << message;
    }
    // An indexed picture keeps its own palette: a reserve must agree with it.
    SourceDir dir;
    write_strip(dir, "font-colours.png", {{{0, 0, 0}, {255, 255, 255}, {0, 255, 0}}});
    dir.write("settings.txt", testsupport::read_file(dir.path("settings.txt")) + "reserve = 0..2 from font-colours.png\n");
    EXPECT_NE(refusal([&] { pack(dir.settings()); })
                  .find("picture.png: colour 2 of the indexed picture is #FF0000 but reserve 0..2 from font-colours.png gives #00FF00"),
              std::string::npos);
    write_strip(dir, "font-colours.png", {{{0, 0, 0}, {255, 255, 255}, {255, 0, 0}}});
    EXPECT_EQ(refusal([&] { pack(dir.settings()); }), "(packed)");
}

// The showcase gives its picture in truecolour and its cycling ranges (and the font's colours)
// as reserve lines from a palette strip: every pixel shows its own colour taken to 6 bits, the
// reserved indices hold the strip's colours, and each pixel painted in one of them has its
// index, so the codes of the scroll text rotate and copy the same pixels' colours.
TEST(PackShowcase, TruecolourPictureKeepsItsCyclingIndices) {
    const fs::path showcase = testing::source_dir() / "vgaintro/showcase";
    const std::string strip_text = testsupport::read_file(showcase / "palette-strip.png");
    const std::string picture_text = testsupport::read_file(showcase / "picture.png");
    const auto bytes = [](const std::string& s) { return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
    ASSERT_FALSE(read_png_header(bytes(picture_text), "picture.png").indexed);
    const RgbaImage picture = decode_rgba_png(bytes(picture_text), "picture.png", 320, 200);
    const RgbaImage strip = decode_rgba_png(bytes(strip_text), "palette-strip.png", 41, 5);
    for (const char* settings : {"settings.txt", "settings-tiles.txt"}) {
        const Packed p = packed_picture(pack((showcase / settings).string()));
        std::map<std::uint32_t, int> reserved;
        const int ranges[5][2] = {{0, 40}, {73, 104}, {105, 120}, {121, 136}, {137, 152}};
        for (int row = 0; row < 5; ++row)
            for (int i = ranges[row][0]; i <= ranges[row][1]; ++i) {
                const std::uint8_t* c = &strip.rgba[static_cast<std::size_t>(row * 41 + i - ranges[row][0]) * 4];
                for (int k = 0; k < 3; ++k) ASSERT_EQ(p.palette[static_cast<std::size_t>(i * 3 + k)], dac8_to_6(c[k])) << settings << " " << i;
                reserved.emplace(static_cast<std::uint32_t>(c[0] << 16 | c[1] << 8 | c[2]), i);
            }
        ASSERT_EQ(reserved.size(), 121u) << "each reserved index has a colour of its own";
        int cycling = 0;
        for (std::size_t i = 0; i < p.pixels.size(); ++i) {
            const std::uint8_t* c = &picture.rgba[i * 4];
            for (std::size_t k = 0; k < 3; ++k) ASSERT_EQ(p.palette[p.pixels[i] * 3u + k], dac8_to_6(c[k])) << settings << " pixel " << i;
            const auto it = reserved.find(static_cast<std::uint32_t>(c[0] << 16 | c[1] << 8 | c[2]));
            ASSERT_EQ(p.pixels[i], it == reserved.end() ? p.pixels[i] : it->second) << settings << " pixel " << i;
            if (it == reserved.end()) {
                ASSERT_TRUE(p.pixels[i] > 40 && (p.pixels[i] < 73 || p.pixels[i] > 152)) << i;
            }
            cycling += p.pixels[i] >= 73 && p.pixels[i] <= 152;
        }
        EXPECT_GT(cycling, 5000) << "the aurora, the waterfall, the river and the fire";
    }
}

} // namespace
} // namespace packer
