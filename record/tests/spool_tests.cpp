// The spool gives back exactly the pictures it was given: across changes of size (text to
// mode 13h and back), colour-only changes (palette cycling), unchanged pictures and
// pictures that differ everywhere.
#include "record/spool.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

struct Kept {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::array<std::uint32_t, 256> colours{};
};

Kept picture(int width, int height, unsigned seed, std::uint32_t tint) {
    Kept k{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height), {}};
    for (std::size_t i = 0; i < k.pixels.size(); ++i) k.pixels[i] = static_cast<std::uint8_t>((i * 7 + seed) % 251);
    for (unsigned c = 0; c < 256; ++c) k.colours[c] = (c * 0x010203u + tint) & 0xFFFFFF;
    return k;
}

TEST(Spool, GivesBackEveryPictureExactly) {
    std::vector<Kept> in;
    in.push_back(picture(720, 400, 0, 0));
    in.push_back(in.back());                   // unchanged
    in.push_back(picture(320, 400, 3, 0));     // a mode change
    Kept cycled = in.back();
    cycled.colours[121] = 0x123456;            // colours only
    in.push_back(cycled);
    Kept scrolled = cycled;
    for (int x = 0; x < 320; ++x) scrolled.pixels[static_cast<std::size_t>(180) * 320 + x] ^= 0x5A;
    in.push_back(scrolled);                    // a few pixels
    in.push_back(picture(320, 400, 99, 0x777777));  // everything
    in.push_back(picture(720, 400, 5, 1));     // back to text

    record::Spool spool;
    for (const Kept& k : in) spool.add({k.width, k.height, k.pixels.data(), k.colours.data()});
    EXPECT_EQ(spool.frames(), static_cast<std::int64_t>(in.size()));

    std::size_t n = 0;
    spool.replay([&](const record::IndexedPicture& p) {
        ASSERT_LT(n, in.size());
        const Kept& k = in[n++];
        ASSERT_EQ(p.width, k.width);
        ASSERT_EQ(p.height, k.height);
        EXPECT_TRUE(std::equal(k.pixels.begin(), k.pixels.end(), p.pixels)) << "picture " << n - 1;
        EXPECT_TRUE(std::equal(k.colours.begin(), k.colours.end(), p.colours)) << "colours " << n - 1;
    });
    EXPECT_EQ(n, in.size());
}

TEST(Spool, NoTemporaryDirectoryIsAnError) {
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", "/nonexistent/dir", 1);
    EXPECT_THROW(record::Spool{}, record::Error);
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

} // namespace
