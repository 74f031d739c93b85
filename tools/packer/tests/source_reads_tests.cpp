// Reading sources and image blocks: nothing in place of a file makes the packer wait or
// read without end, and a PNG's declared size is refused before any pixel is decoded.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include "tools/packer/errors.hpp"
#include "tools/packer/pack.hpp"
#include "tools/packer/png_io.hpp"
#include "tools/packer/tests/source_fixture.hpp"

namespace packer {
namespace {

namespace fs = std::filesystem;
using testing::SourceDir;

// The message of the SourceError that f throws, or "" if it throws none. A read that blocks
// fails the test instead of hanging it: after a few seconds, every named pipe in fifos is
// opened for writing and closed, which lets a blocked open go on.
std::string refusal(const std::function<void()>& f, const std::vector<fs::path>& fifos = {}) {
    auto run = std::async(std::launch::async, [&]() -> std::string {
        try {
            f();
        } catch (const SourceError& e) {
            return e.what();
        } catch (const std::exception& e) {
            return std::string("not a SourceError: ") + e.what();
        }
        return "";
    });
    if (run.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        ADD_FAILURE() << "blocked on a named pipe";
        for (const fs::path& p : fifos) {
            const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    }
    return run.get();
}

void expect_contains(const std::string& text, const std::string& part) {
    EXPECT_NE(text.find(part), std::string::npos) << "\"" << text << "\" lacks \"" << part << "\"";
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
}

const char* kSources[] = {"settings.txt", "font.txt", "scroll.txt", "end.bin", "picture.png"};

TEST(SourceReads, NamedPipeInPlaceOfAnySourceIsRefusedAtOnce) {
    for (const char* name : kSources) {
        SourceDir dir;
        fs::remove(dir.path(name));
        ASSERT_EQ(::mkfifo(dir.path(name).c_str(), 0600), 0);
        expect_contains(refusal([&] { pack(dir.settings()); }, {dir.path(name)}), std::string(name) + ": is a named pipe");
    }
}

TEST(SourceReads, NamedPipeInPlaceOfABlockFileIsRefusedAtOnce) {
    for (const char* name : {"font.bin", "introdata.bin", "picture.bin"}) {
        SourceDir dir;
        write_blocks(pack(dir.settings()), dir.path("image").string());
        const fs::path block = dir.path("image") / name;
        fs::remove(block);
        ASSERT_EQ(::mkfifo(block.c_str(), 0600), 0);
        expect_contains(refusal([&] { read_blocks(dir.path("image").string()); }, {block}),
                        std::string(name) + ": is a named pipe");
    }
}

TEST(SourceReads, DirectoryInPlaceOfASourceIsNamed) {
    for (const char* name : kSources) {
        SourceDir dir;
        fs::remove(dir.path(name));
        fs::create_directory(dir.path(name));
        expect_contains(refusal([&] { pack(dir.settings()); }), std::string(name) + ": is a directory, not a file");
    }
}

TEST(SourceReads, DevicesAndOversizedSourcesAreRefusedUnread) {
    {
        SourceDir dir;
        dir.set("text", "/dev/zero");  // never ends
        expect_contains(refusal([&] { pack(dir.settings()); }), "/dev/zero: is a character device, not a file");
    }
    // Sparse files of a gigabyte: refused by their size, not read.
    const std::pair<const char*, const char*> cases[] = {
        {"settings.txt", "settings.txt: larger than 65536 bytes"}, {"font.txt", "font.txt: larger than 1048576 bytes"},
        {"scroll.txt", "scroll.txt: larger than 262144 bytes"},    {"picture.png", "picture.png: larger than 4194304 bytes"},
        {"end.bin", "end.bin: larger than 4000 bytes"},
    };
    for (const auto& [name, message] : cases) {
        SourceDir dir;
        fs::resize_file(dir.path(name), std::uintmax_t{1} << 30);
        expect_contains(refusal([&] { pack(dir.settings()); }), message);
    }
    SourceDir dir;
    write_blocks(pack(dir.settings()), dir.path("image").string());
    fs::resize_file(dir.path("image") / "picture.bin", std::uintmax_t{1} << 30);
    expect_contains(refusal([&] { read_blocks(dir.path("image").string()); }), "picture.bin: larger than 64784 bytes");
}

// --- PNG files by hand ------------------------------------------------------------------

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

// A small indexed PNG whose header declares width x height; its image data is one row at most.
std::string png_declaring(std::uint32_t width, std::uint32_t height, char colour_type = 3) {
    const std::string ihdr = be32(width) + be32(height) + std::string{8, colour_type, 0, 0, 0};
    const std::string zlib_of_one_zero_byte("\x78\x9C\x63\x00\x00\x00\x01\x00\x01", 9);
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", ihdr) + chunk("PLTE", std::string(3, '\0')) +
           chunk("IDAT", zlib_of_one_zero_byte) + chunk("IEND", "");
}

TEST(SourceReads, PictureSizeIsCheckedOnTheHeaderBeforeDecoding) {
    const struct {
        std::string png;
        const char* message;
    } cases[] = {
        // 880 MB and a terabyte of pixels, if they were decoded.
        {png_declaring(30000, 30000), "picture.png: picture width = 30000 breaks the limit: exactly 320"},
        {png_declaring(1000000, 1000000), "picture.png: picture width = 1000000 breaks the limit: exactly 320"},
        {png_declaring(320, 30000), "picture.png: picture height = 30000 breaks the limit: exactly 200"},
        {png_declaring(320, 200, 2), "picture.png: "},  // truecolour, too little image data: refused, named
        {png_declaring(320, 200), "picture.png: "},  // too little image data: refused, named
        {"GIF89a", "picture.png: not a PNG file"},
        {png_declaring(320, 200).substr(0, 40), "picture.png: "},  // cut off in a chunk
        // A 45-byte file whose sPLT chunk declares 1.9 GB: refused, never allocated.
        {png_declaring(320, 200).substr(0, 33) + be32(0x72727272) + "sPLTxxxx", "picture.png: "},
    };
    for (const auto& c : cases) {
        SourceDir dir;
        dir.write("picture.png", c.png);
        expect_contains(refusal([&] { pack(dir.settings()); }), c.message);
    }
}

TEST(SourceReads, PictureFromMemoryMatchesTheFile) {
    SourceDir dir;
    const IndexedImage image = read_indexed_png(dir.path("picture.png").string());
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 200);
    EXPECT_EQ(image.palette.size(), 3u);
    EXPECT_EQ(image.pixels, std::vector<std::uint8_t>(64'000, 1));
    const auto bytes = encode_indexed_png(image);
    EXPECT_EQ(decode_indexed_png(bytes, "mem", 320, 200).pixels, image.pixels);
}

} // namespace
} // namespace packer
