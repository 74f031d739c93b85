#include "tools/packer/pack.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/packer/errors.hpp"
#include "tools/packer/font_drawings.hpp"
#include "tools/packer/png_io.hpp"
#include "tools/packer/scroll_markup.hpp"
#include "vgaintro/data/layout.hpp"
#include "vgaintro/data/validate.hpp"

namespace packer {
namespace {

namespace fs = std::filesystem;
namespace L = vgaintro::layout;
namespace I = vgaintro::layout::intro;

std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path.string() + ": cannot open");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    if (!out || !out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size)))
        fail(path.string() + ": cannot write");
}

void write_text(const fs::path& path, const std::string& text) { write_file(path, text.data(), text.size()); }

// The stored values that no code reads: kept as the layout describes them.
void fill_unread(L::Ref d) {
    d.ptr(I::Unused45)[0] = 0xFF;
    d.ptr(I::Unused45)[1] = 0xFF;
    d.ptr(I::Unused18548)[0] = 0xFE;
    d.ptr(I::Unused18548)[1] = 0xFF;
    d.ptr(I::Unused20088)[0] = 3;
}

// DOS prints the end message up to its first "$": 23 line breaks move the cursor below the
// first 23 rows of the end screen.
void fill_end_message(L::Ref d) {
    std::uint8_t* message = d.ptr(I::EndMessage);
    for (int i = 0; i < 23; ++i) {
        message[2 * i] = 0x0A;
        message[2 * i + 1] = 0x0D;
    }
    std::fill(message + 46, message + 50, '$');
}

void set_picture(Blocks& b, const IndexedImage& image, const std::string& name) {
    if (image.width != 320 || image.height != 200)
        fail(name + ": " + limit_message("picture width", image.width, "exactly 320") +
             (image.height != 200 ? " (height " + std::to_string(image.height) + ", exactly 200)" : ""));
    L::Ref p(b.picture.data());
    std::uint8_t* palette = p.ptr(L::picture::PicturePalette);
    for (std::size_t i = 0; i < image.palette.size() && i < 256; ++i) {
        palette[3 * i] = dac8_to_6(image.palette[i].r);
        palette[3 * i + 1] = dac8_to_6(image.palette[i].g);
        palette[3 * i + 2] = dac8_to_6(image.palette[i].b);
    }
    std::copy(image.pixels.begin(), image.pixels.end(), p.ptr(L::picture::PicturePixels));
}

} // namespace

Blocks pack(const std::string& settings_path) {
    const fs::path base = fs::path(settings_path).parent_path();
    const auto settings_bytes = read_file(settings_path);
    const Settings s = parse_settings(std::string(settings_bytes.begin(), settings_bytes.end()), settings_path);
    auto source = [&](const std::string& name) { return (base / name).string(); };

    Blocks b{std::vector<std::uint8_t>(L::font::kSize), std::vector<std::uint8_t>(I::kSize),
             std::vector<std::uint8_t>(L::picture::kSize)};
    L::Ref d(b.intro.data());

    const auto font_bytes = read_file(source(s.font));
    const Font font = parse_font_drawings(std::string(font_bytes.begin(), font_bytes.end()), s.scroll_height, source(s.font));
    b.font = font.picture;
    for (std::size_t c = 0; c < 256; ++c) d.set(I::GlyphOffsets, c, font.offsets[c]);

    const auto text_bytes = read_file(source(s.text));
    const auto text = parse_scroll_text(std::string(text_bytes.begin(), text_bytes.end()),
                                        s.text_encoding == "cp437" ? TextEncoding::Cp437 : TextEncoding::Utf8,
                                        source(s.text));
    if (text.size() > I::kScrollTextBytes)
        fail(source(s.text) + ": " + limit_message("ScrollText length", static_cast<long long>(text.size()), "at most 4000 bytes"));
    std::copy(text.begin(), text.end(), d.ptr(I::ScrollText));

    const auto end_screen = read_file(source(s.end_screen));
    if (end_screen.size() != I::kEndScreenBytes)
        fail(source(s.end_screen) + ": " +
             limit_message("end screen size in bytes", static_cast<long long>(end_screen.size()), "exactly 4000 (80 x 25 cells)"));
    std::copy(end_screen.begin(), end_screen.end(), d.ptr(I::EndScreen));
    d.set(I::EndScreenLength, static_cast<std::uint16_t>(s.end_screen_length));

    std::copy(s.ident.begin(), s.ident.end(), d.ptr(I::IdentText));
    fill_unread(d);
    fill_end_message(d);
    d.set(I::TextIndex, std::uint16_t{0xFFFF});
    d.set(I::SlidePosition, std::int16_t{400});
    d.set(I::LastRange, std::int16_t{-1});
    d.set(I::PreEffect, static_cast<std::uint8_t>(s.pre_effect));
    d.set(I::EntryEffect, static_cast<std::uint8_t>(s.entry_effect));
    d.set(I::ExitEffect, static_cast<std::uint8_t>(s.exit_effect));
    d.set(I::SlideInStep, static_cast<std::uint16_t>(s.slide_in_step));
    d.set(I::SlideOutStep, static_cast<std::uint16_t>(s.slide_out_step));
    d.set(I::FadeOutSteps, static_cast<std::uint8_t>(s.fade_out_steps));
    d.set(I::FadeInSteps, static_cast<std::uint8_t>(s.fade_in_steps));
    d.set(I::ScrollHeight, static_cast<std::uint16_t>(s.scroll_height));
    d.set(I::GlyphWidth, static_cast<std::uint16_t>(s.glyph_width));
    d.set(I::ScrollSpeed, static_cast<std::int16_t>(s.scroll_speed));
    d.set(I::ScrollWindowOffset, static_cast<std::uint16_t>(s.window_offset));
    std::copy(s.entry_tiles.begin(), s.entry_tiles.end(), d.ptr(I::EntryTiles));
    std::copy(s.exit_tiles.begin(), s.exit_tiles.end(), d.ptr(I::ExitTiles));

    set_picture(b, read_indexed_png(source(s.picture)), source(s.picture));
    // The blocks overlap in the program image: the picture's lead-in begins with the last 8
    // bytes of the end screen, and the font's last 7 pixels are IntroData's first 7 bytes.
    std::copy_n(d.ptr(I::EndScreen) + I::kEndScreenBytes - 8, 8, b.picture.begin());
    std::copy_n(b.intro.begin(), 7, b.font.end() - 7);

    if (auto message = vgaintro::data::check_image(b.font, b.intro, b.picture)) fail(settings_path + ": " + *message);
    return b;
}

Blocks read_blocks(const std::string& dir) {
    Blocks b{read_file(fs::path(dir) / "font.bin"), read_file(fs::path(dir) / "introdata.bin"),
             read_file(fs::path(dir) / "picture.bin")};
    if (auto message = vgaintro::data::check_image(b.font, b.intro, b.picture)) fail(dir + ": " + *message);
    return b;
}

void write_blocks(const Blocks& b, const std::string& dir) {
    fs::create_directories(dir);
    write_file(fs::path(dir) / "font.bin", b.font.data(), b.font.size());
    write_file(fs::path(dir) / "introdata.bin", b.intro.data(), b.intro.size());
    write_file(fs::path(dir) / "picture.bin", b.picture.data(), b.picture.size());
}

Settings settings_of(const Blocks& b) {
    const L::ConstRef d(b.intro.data());
    Settings s;
    s.text_encoding = "utf-8";
    s.end_screen_length = d.get(I::EndScreenLength);
    const std::uint8_t* ident = d.ptr(I::IdentText);
    s.ident.assign(ident, std::find(ident, ident + I::IdentText.size, 0));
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

void unpack(const Blocks& b, const std::string& dir) {
    fs::create_directories(dir);
    const L::ConstRef d(b.intro.data());
    const Settings s = settings_of(b);
    write_text(fs::path(dir) / "settings.txt", format_settings(s));

    const std::uint8_t* text = d.ptr(I::ScrollText);
    std::size_t length = I::kScrollTextBytes;
    while (length > 0 && text[length - 1] == 0) --length;
    write_text(fs::path(dir) / "scroll.txt", format_scroll_text(std::vector<std::uint8_t>(text, text + length)));

    Font font;
    font.picture = b.font;
    for (std::size_t c = 0; c < 256; ++c) font.offsets[c] = d.get(I::GlyphOffsets, c);
    write_text(fs::path(dir) / "font.txt", format_font_drawings(font, s.glyph_width, s.scroll_height));

    write_file(fs::path(dir) / "end.bin", d.ptr(I::EndScreen), I::kEndScreenBytes);

    const L::ConstRef p(b.picture.data());
    IndexedImage image;
    image.width = 320;
    image.height = 200;
    const std::uint8_t* palette = p.ptr(L::picture::PicturePalette);
    for (std::size_t i = 0; i < 256; ++i)
        image.palette.push_back({dac6_to_8(palette[3 * i]), dac6_to_8(palette[3 * i + 1]), dac6_to_8(palette[3 * i + 2])});
    image.pixels.assign(p.ptr(L::picture::PicturePixels), p.ptr(L::picture::PicturePixels) + L::kScreenBytes);
    write_indexed_png((fs::path(dir) / "picture.png").string(), image);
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
