#include "tools/packer/pack.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

#include "hostio/hostio.hpp"
#include "pc/vga.hpp"
#include "tools/packer/errors.hpp"
#include "tools/packer/font_drawings.hpp"
#include "tools/packer/png_io.hpp"
#include "tools/packer/quantise.hpp"
#include "tools/packer/scroll_markup.hpp"
#include "vgaintro/data/layout.hpp"
#include "vgaintro/data/validate.hpp"

namespace packer {
namespace {

namespace fs = std::filesystem;
namespace L = vgaintro::layout;
namespace I = vgaintro::layout::intro;

std::vector<std::uint8_t> read_source(const std::string& path, std::size_t max_bytes) {
    try {
        return hostio::read_regular_file(path, max_bytes);
    } catch (const hostio::ReadError& e) {
        // Too large for what it holds is a fault of the file, as a wrong size is.
        if (e.kind == hostio::ReadError::Kind::TooLarge) fail(e.message);
        fail_read(e.message);
    }
}

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

void write_bytes(const std::string& path, const void* data, std::size_t size) {
    std::string error;
    if (!hostio::write_file(path, data, size, error)) fail_write(error);
}

void make_directory(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) fail_write(dir + ": cannot make the directory" + (ec ? ": " + ec.message() : std::string()));
}

// The fields that pack writes whatever the sources say: the working storage of IntroData
// at its start values, and the bytes that no code reads as the layout describes them.
struct StartField {
    const char* name;
    bool in_picture;  // PictureBlock, else IntroData
    std::size_t offset, size;
};
template <class F>
constexpr StartField field(const char* name, F f) {
    return {name, false, f.offset, f.size};
}
constexpr StartField kStartFields[] = {
    field("Reserved0", I::Reserved0),           field("TextIndex", I::TextIndex),
    field("Unused45", I::Unused45),             field("ShiftCount", I::ShiftCount),
    field("ScrollBuffer", I::ScrollBuffer),     field("Unused18548", I::Unused18548),
    field("FadePalette", I::FadePalette),       field("TargetPalette", I::TargetPalette),
    field("Unused20088", I::Unused20088),       field("CurrentPalette", I::CurrentPalette),
    field("TileIndex", I::TileIndex),           field("TileMode", I::TileMode),
    field("RangeCountdown", I::RangeCountdown), field("CopyFromByte", I::CopyFromByte),
    field("CopyEndByte", I::CopyEndByte),       field("CopyToByte", I::CopyToByte),
    field("CopyBytes", I::CopyBytes),           field("CopyToColour", I::CopyToColour),
    field("SlidePosition", I::SlidePosition),   field("Filler", I::Filler),
    field("LastRange", I::LastRange),           field("RangeFirst", I::RangeFirst),
    field("RangeStartByte", I::RangeStartByte), field("RangeEndByte", I::RangeEndByte),
    field("RangeBytes", I::RangeBytes),         field("RangeDelay", I::RangeDelay),
    field("ScrollSpeed", I::ScrollSpeed),       {"LeadIn", true, L::picture::LeadIn.offset, L::picture::LeadIn.size},
};

// The speed that the next pass of the text starts with: an image saved mid-show has read
// the text up to TextIndex; the codes up to the next restart change the speed.
std::int16_t pass_start_speed(L::ConstRef d) {
    const std::uint16_t index = d.get(I::TextIndex);
    long speed = d.get(I::ScrollSpeed);
    if (index == 0xFFFF) return static_cast<std::int16_t>(speed);
    const std::uint8_t* text = d.ptr(I::ScrollText);
    for (std::size_t i = std::size_t{index} + 1; i < I::kScrollTextBytes; ++i) {
        switch (text[i]) {
        case 231: return static_cast<std::int16_t>(std::clamp(speed, 0L, 32767L));
        case 242: ++speed; break;
        case 243: --speed; break;
        case 250:
        case 253: i += 3; break;
        default: break;
        }
    }
    return d.get(I::ScrollSpeed);  // no restart ahead: check_image refuses such an image
}

void write_start_fields(Blocks& b, std::int16_t speed) {
    L::Ref d(b.intro.data());
    for (const StartField& f : kStartFields) {
        auto& block = f.in_picture ? b.picture : b.intro;
        std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(f.offset), f.size, std::uint8_t{0});
    }
    // The blocks overlapped in the program image: the font's last 7 pixels were IntroData's
    // first 7 bytes, and the picture's lead-in began with the last 8 bytes of the end
    // screen. The bytes that code reads (the font, the end screen) are kept.
    std::copy_n(b.font.end() - 7, 7, d.ptr(I::Reserved0));
    std::copy_n(d.ptr(I::EndScreen) + I::kEndScreenBytes - 8, 8, b.picture.begin());
    d.ptr(I::Unused45)[0] = 0xFF;
    d.ptr(I::Unused45)[1] = 0xFF;
    d.ptr(I::Unused18548)[0] = 0xFE;
    d.ptr(I::Unused18548)[1] = 0xFF;
    d.ptr(I::Unused20088)[0] = 3;
    d.set(I::TextIndex, std::uint16_t{0xFFFF});
    d.set(I::SlidePosition, std::int16_t{400});
    d.set(I::LastRange, std::int16_t{-1});
    d.set(I::ScrollSpeed, speed);
}

// The scroller cuts the next glyph in once it has moved glyph_width - 1 pixels, checked
// after each move of `speed` pixels: glyphs stand the first multiple of the speed from there
// apart. Where that is more than glyph_width, the columns between them show what the move
// brought in from the row below. The first speed at which a character of the text (up to its
// first restart) scrolls in so.
std::string speed_gap_warning(const std::vector<std::uint8_t>& text, long start_speed, long glyph_width) {
    long speed = start_speed;
    auto gap = [&](long v) {
        if (v <= 0 || glyph_width < 2 || v > 255) return 0L;
        const long apart = (glyph_width - 1 + v - 1) / v * v;
        return apart - glyph_width;
    };
    for (std::size_t i = 0; i < text.size() && text[i] != 231; ++i) {
        const std::uint8_t b = text[i];
        if (b == 242) ++speed;
        else if (b == 243) --speed;
        else if (b == 250 || b == 253) i += 3;
        else if (b == 251 || b == 252) continue;
        else if (const long g = gap(speed); g > 0)  // a character: it scrolls in at this speed
            return "at scroll speed " + std::to_string(speed) + " glyphs stand " + std::to_string(glyph_width + g) +
                   " pixels apart but glyph_width = " + std::to_string(glyph_width) + " fills " + std::to_string(glyph_width) +
                   ": " + std::to_string(g) + (g == 1 ? " column between glyphs shows" : " columns between glyphs show") +
                   " pixels of the scroller's next row (a speed that divides " + std::to_string(glyph_width - 1) + " or " +
                   std::to_string(glyph_width) + " leaves none)";
    }
    return "";
}

bool valid_sizes(const Blocks& b) {
    return b.font.size() == L::font::kSize && b.intro.size() == I::kSize && b.picture.size() == L::picture::kSize;
}

template <class F>
auto png_or_fail(F decode) {
    try {
        return decode();
    } catch (const SourceError&) {
        throw;
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

// The colours of each reserve, from its strip: the first last - first + 1 pixels of its row.
std::vector<ReservedColours> read_reserves(const Settings& s, const std::function<std::string(const std::string&)>& source) {
    std::vector<ReservedColours> out;
    for (const Reserve& r : s.reserves) {
        const std::string name = source(r.file);
        const auto bytes = read_source(name, kMaxPngBytes);
        RgbaImage strip = png_or_fail([&] { return decode_rgba_png(bytes, name, kMaxPngSide, kMaxPngSide, true); });
        over_black(strip);
        const int count = r.last - r.first + 1;
        const std::string what = "reserve " + std::to_string(r.first) + ".." + std::to_string(r.last);
        if (r.row >= strip.height)
            fail(name + ": " + limit_message(what + " row", r.row, "below the strip's height, " + std::to_string(strip.height)));
        if (strip.width < count)
            fail(name + ": " + limit_message(what + " strip width", strip.width,
                                             "at least the " + std::to_string(count) + " colours of the range"));
        ReservedColours colours{r.first, {}};
        const std::uint8_t* row = &strip.rgba[static_cast<std::size_t>(r.row) * static_cast<std::size_t>(strip.width) * 4];
        for (int i = 0; i < count; ++i) colours.colours.push_back({row[i * 4], row[i * 4 + 1], row[i * 4 + 2]});
        out.push_back(std::move(colours));
    }
    return out;
}

std::string hex_colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", r, g, b);
    return text;
}

// The picture and its palette into PictureBlock. An indexed picture of 320 x 200 is taken as
// it is (its palette to 6 bits; reserves are held against it); any other is laid over black,
// fitted when the settings say so, and quantised around the reserved colours.
void pack_picture(const Settings& s, const std::function<std::string(const std::string&)>& source, Blocks& b,
                  PictureReport* report) {
    const std::string name = source(s.picture);
    const auto bytes = read_source(name, kMaxPngBytes);
    const std::vector<ReservedColours> reserved = read_reserves(s, source);
    const PngHeader header = png_or_fail([&] { return read_png_header(bytes, name); });
    const bool right_size = header.width == 320 && header.height == 200;
    if (!right_size && s.fit.empty()) {
        const bool wide = header.width != 320;
        fail(name + ": " + limit_message(wide ? "picture width" : "picture height", wide ? header.width : header.height,
                                         wide ? "exactly 320" : "exactly 200") +
             " (fit = stretch, contain or cover scales a picture of another size)");
    }
    L::Ref p(b.picture.data());
    std::uint8_t* palette = p.ptr(L::picture::PicturePalette);
    if (header.indexed && right_size) {
        const IndexedImage image = png_or_fail([&] { return decode_indexed_png(bytes, name, 320, 200); });
        for (std::size_t i = 0; i < image.palette.size() && i < 256; ++i) {
            palette[3 * i] = dac8_to_6(image.palette[i].r);
            palette[3 * i + 1] = dac8_to_6(image.palette[i].g);
            palette[3 * i + 2] = dac8_to_6(image.palette[i].b);
        }
        for (std::size_t k = 0; k < reserved.size(); ++k)
            for (std::size_t i = 0; i < reserved[k].colours.size(); ++i) {
                const std::size_t index = static_cast<std::size_t>(reserved[k].first) + i;
                const Rgb8 c = reserved[k].colours[i];
                const Rgb8 have = index < image.palette.size() ? image.palette[index] : Rgb8{};
                if (dac8_to_6(c.r) != dac8_to_6(have.r) || dac8_to_6(c.g) != dac8_to_6(have.g) || dac8_to_6(c.b) != dac8_to_6(have.b))
                    fail(name + ": colour " + std::to_string(index) + " of the indexed picture is " +
                         hex_colour(have.r, have.g, have.b) + " but reserve " + std::to_string(s.reserves[k].first) + ".." +
                         std::to_string(s.reserves[k].last) + " from " + s.reserves[k].file + " gives " +
                         hex_colour(c.r, c.g, c.b) + " (an indexed picture keeps its own palette)");
            }
        std::copy(image.pixels.begin(), image.pixels.end(), p.ptr(L::picture::PicturePixels));
        return;
    }
    RgbaImage picture = png_or_fail([&] {
        return right_size ? decode_rgba_png(bytes, name, 320, 200) : decode_rgba_png(bytes, name, kMaxPngSide, kMaxPngSide, true);
    });
    over_black(picture);
    if (!right_size) picture = fit_picture(picture, s.fit, 320, 200);
    const Quantised q = quantise(picture, reserved, s.dither, name);
    std::copy(q.palette.begin(), q.palette.end(), palette);
    std::copy(q.pixels.begin(), q.pixels.end(), p.ptr(L::picture::PicturePixels));
    if (report) {
        std::vector<std::uint8_t> shown(q.pixels.size() * 3);
        for (std::size_t i = 0; i < q.pixels.size(); ++i)
            for (std::size_t c = 0; c < 3; ++c) shown[i * 3 + c] = pc::dac_to_8bit(q.palette[q.pixels[i] * 3u + c]);
        report->quantised = true;
        report->colours = q.colours;
        for (const ReservedColours& r : reserved) report->reserved += static_cast<int>(r.colours.size());
        report->quantiser_error = q.quantiser_error;
        report->remapping_error = q.remapping_error;
        report->error = mean_square_error(picture, shown);
    }
}

} // namespace

void write_output(const std::string& path, const std::string& bytes) { write_bytes(path, bytes.data(), bytes.size()); }

Blocks pack(const std::string& settings_path, std::vector<std::string>* warnings, PictureReport* report) {
    const fs::path base = fs::path(settings_path).parent_path();
    const Settings s = parse_settings(as_text(read_source(settings_path, kMaxSettingsBytes)), settings_path);
    auto source = [&](const std::string& name) { return (base / name).string(); };

    Blocks b{std::vector<std::uint8_t>(L::font::kSize), std::vector<std::uint8_t>(I::kSize),
             std::vector<std::uint8_t>(L::picture::kSize)};
    L::Ref d(b.intro.data());

    std::vector<GlyphDrawing> drawings;
    const Font font = parse_font_drawings(as_text(read_source(source(s.font), kMaxFontSourceBytes)), s.scroll_height,
                                          source(s.font), &drawings);
    if (warnings)
        if (const std::string w = neighbour_columns_warning(drawings, s.glyph_width, s.scroll_height); !w.empty())
            warnings->push_back(source(s.font) + ": " + w);
    b.font = font.picture;
    for (std::size_t c = 0; c < 256; ++c) d.set(I::GlyphOffsets, c, font.offsets[c]);

    const auto text = parse_scroll_text(as_text(read_source(source(s.text), kMaxScrollTextBytes)),
                                        s.text_encoding == "cp437" ? TextEncoding::Cp437 : TextEncoding::Utf8,
                                        source(s.text));
    if (text.size() > I::kScrollTextBytes)
        fail(source(s.text) + ": " + limit_message("ScrollText length", static_cast<long long>(text.size()), "at most 4000 bytes"));
    // The scroller reads on until {restart}: a text without one would run off its block.
    if (std::find(text.begin(), text.end(), std::uint8_t{231}) == text.end())
        fail(source(s.text) + ": the text never reaches {restart}: end it with {restart}, where the scroller "
                              "starts the text again");
    std::copy(text.begin(), text.end(), d.ptr(I::ScrollText));
    if (warnings)
        if (const std::string w = speed_gap_warning(text, s.scroll_speed, s.glyph_width); !w.empty())
            warnings->push_back(source(s.text) + ": " + w);

    const auto end_screen = read_source(source(s.end_screen), I::kEndScreenBytes);
    if (end_screen.size() != I::kEndScreenBytes)
        fail(source(s.end_screen) + ": " +
             limit_message("end screen size in bytes", static_cast<long long>(end_screen.size()), "exactly 4000 (80 x 25 cells)"));
    std::copy(end_screen.begin(), end_screen.end(), d.ptr(I::EndScreen));
    d.set(I::EndScreenLength, static_cast<std::uint16_t>(s.end_screen_length));

    std::copy_n(s.ident.begin(), std::min(s.ident.size(), I::IdentText.size), d.ptr(I::IdentText));
    std::copy_n(s.end_message.begin(), std::min(s.end_message.size(), I::EndMessage.size), d.ptr(I::EndMessage));
    d.set(I::PreEffect, static_cast<std::uint8_t>(s.pre_effect));
    d.set(I::EntryEffect, static_cast<std::uint8_t>(s.entry_effect));
    d.set(I::ExitEffect, static_cast<std::uint8_t>(s.exit_effect));
    d.set(I::SlideInStep, static_cast<std::uint16_t>(s.slide_in_step));
    d.set(I::SlideOutStep, static_cast<std::uint16_t>(s.slide_out_step));
    d.set(I::FadeOutSteps, static_cast<std::uint8_t>(s.fade_out_steps));
    d.set(I::FadeInSteps, static_cast<std::uint8_t>(s.fade_in_steps));
    d.set(I::ScrollHeight, static_cast<std::uint16_t>(s.scroll_height));
    d.set(I::GlyphWidth, static_cast<std::uint16_t>(s.glyph_width));
    d.set(I::ScrollWindowOffset, static_cast<std::uint16_t>(s.window_offset));
    std::copy(s.entry_tiles.begin(), s.entry_tiles.end(), d.ptr(I::EntryTiles));
    std::copy(s.exit_tiles.begin(), s.exit_tiles.end(), d.ptr(I::ExitTiles));

    pack_picture(s, source, b, report);

    write_start_fields(b, static_cast<std::int16_t>(s.scroll_speed));
    if (auto message = vgaintro::data::check_image(b.font, b.intro, b.picture)) fail(settings_path + ": " + *message);
    return b;
}

Blocks read_blocks(const std::string& dir) {
    const fs::path d(dir);
    Blocks b{read_source((d / "font.bin").string(), L::font::kSize), read_source((d / "introdata.bin").string(), I::kSize),
             read_source((d / "picture.bin").string(), L::picture::kSize)};
    if (auto message = vgaintro::data::check_image(b.font, b.intro, b.picture)) fail(dir + ": " + *message);
    return b;
}

void write_blocks(const Blocks& b, const std::string& dir) {
    make_directory(dir);
    write_bytes((fs::path(dir) / "font.bin").string(), b.font.data(), b.font.size());
    write_bytes((fs::path(dir) / "introdata.bin").string(), b.intro.data(), b.intro.size());
    write_bytes((fs::path(dir) / "picture.bin").string(), b.picture.data(), b.picture.size());
}

Blocks start_state(const Blocks& blocks) {
    Blocks b = blocks;
    if (valid_sizes(b)) write_start_fields(b, pass_start_speed(L::ConstRef(b.intro.data())));
    return b;
}

std::vector<std::string> round_trip_notes(const Blocks& blocks) {
    std::vector<std::string> notes;
    if (!valid_sizes(blocks)) return notes;
    const Blocks start = start_state(blocks);
    std::string fields;
    for (const StartField& f : kStartFields) {
        const auto& before = f.in_picture ? blocks.picture : blocks.intro;
        const auto& after = f.in_picture ? start.picture : start.intro;
        const auto at = static_cast<std::ptrdiff_t>(f.offset);
        if (!std::equal(before.begin() + at, before.begin() + at + static_cast<std::ptrdiff_t>(f.size), after.begin() + at))
            fields += std::string(fields.empty() ? "" : ", ") + f.name;
    }
    if (!fields.empty())
        notes.push_back("unpacked sources give these fields their start values (working storage, unread bytes): " + fields);
    if (auto message = vgaintro::data::check_image(start.font, start.intro, start.picture))
        notes.push_back("from its start values the image breaks a limit, so its unpacked sources do not pack: " + *message);
    return notes;
}

Settings settings_of(const Blocks& b) {
    const L::ConstRef d(b.intro.data());
    Settings s;
    s.text_encoding = "utf-8";
    s.end_screen_length = d.get(I::EndScreenLength);
    const std::uint8_t* ident = d.ptr(I::IdentText);
    s.ident.assign(ident, ident + I::IdentText.size);
    while (!s.ident.empty() && s.ident.back() == '\0') s.ident.pop_back();
    s.end_message.assign(d.ptr(I::EndMessage), d.ptr(I::EndMessage) + I::EndMessage.size);
    s.pre_effect = d.get(I::PreEffect);
    s.entry_effect = d.get(I::EntryEffect);
    s.exit_effect = d.get(I::ExitEffect);
    s.slide_in_step = d.get(I::SlideInStep);
    s.slide_out_step = d.get(I::SlideOutStep);
    s.fade_out_steps = d.get(I::FadeOutSteps);
    s.fade_in_steps = d.get(I::FadeInSteps);
    s.scroll_height = d.get(I::ScrollHeight);
    s.glyph_width = d.get(I::GlyphWidth);
    s.scroll_speed = d.get(I::ScrollSpeed);
    s.window_offset = d.get(I::ScrollWindowOffset);
    std::copy_n(d.ptr(I::EntryTiles), 160, s.entry_tiles.begin());
    std::copy_n(d.ptr(I::ExitTiles), 160, s.exit_tiles.begin());
    return s;
}

void unpack(const Blocks& blocks, const std::string& dir) {
    if (!valid_sizes(blocks)) fail(dir + ": the blocks do not have the sizes of the layout");
    const Blocks b = start_state(blocks);
    make_directory(dir);
    const fs::path out(dir);
    const L::ConstRef d(b.intro.data());
    const Settings s = settings_of(b);
    write_output((out / "settings.txt").string(), format_settings(s));

    write_output((out / "scroll.txt").string(),
                 format_scroll_text(stored_text(std::span<const std::uint8_t>(d.ptr(I::ScrollText), I::kScrollTextBytes))));

    Font font;
    font.picture = b.font;
    for (std::size_t c = 0; c < 256; ++c) font.offsets[c] = d.get(I::GlyphOffsets, c);
    write_output((out / "font.txt").string(), format_font(font, s.glyph_width, s.scroll_height));

    write_bytes((out / "end.bin").string(), d.ptr(I::EndScreen), I::kEndScreenBytes);

    const L::ConstRef p(b.picture.data());
    IndexedImage image;
    image.width = 320;
    image.height = 200;
    const std::uint8_t* palette = p.ptr(L::picture::PicturePalette);
    for (std::size_t i = 0; i < 256; ++i)
        image.palette.push_back(
            {pc::dac_to_8bit(palette[3 * i]), pc::dac_to_8bit(palette[3 * i + 1]), pc::dac_to_8bit(palette[3 * i + 2])});
    image.pixels.assign(p.ptr(L::picture::PicturePixels), p.ptr(L::picture::PicturePixels) + L::kScreenBytes);
    try {
        write_indexed_png((out / "picture.png").string(), image);
    } catch (const std::exception& e) {
        fail_write(e.what());
    }
}

std::string builtin_source(const Blocks& b) {
    std::ostringstream out;
    out << "// Generated by tools/packer from the sources in vgaintro/data/. Do not edit.\n"
           "#include \"vgaintro/data/builtin.hpp\"\n\n"
           "namespace vgaintro::data {\n"
           "namespace {\n";
    auto array = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        out << "constexpr std::uint8_t " << name << "[" << bytes.size() << "] = {";
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i % 32 == 0) out << "\n";
            out << static_cast<int>(bytes[i]) << ',';
        }
        out << "\n};\n";
    };
    array("kFont", b.font);
    array("kIntro", b.intro);
    array("kPicture", b.picture);
    out << "} // namespace\n\n"
           "std::span<const std::uint8_t> builtin_font() { return kFont; }\n"
           "std::span<const std::uint8_t> builtin_intro_data() { return kIntro; }\n"
           "std::span<const std::uint8_t> builtin_picture() { return kPicture; }\n\n"
           "} // namespace vgaintro::data\n";
    return out.str();
}

} // namespace packer
