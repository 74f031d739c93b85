/*
 * Tests the GIF encoder by decoding its output here. decode_gif walks the blocks, reads the colour
 * tables and LZW-decodes each image onto one persistent canvas, calling back after every image.
 * record_gif records n retraces, then checks that each frame starts exactly at a retrace's start
 * time in hundredths of a second and shows that retrace's picture. It also checks that each frame
 * lasts at least 2/100 s and that the total is within 10 ms of the run. The tests use it for local
 * colour tables, partial rectangles, rounding over many run lengths and faults.
 */
#include "record/tests/animation_support.hpp"

#include <cmath>
#include <cstring>
#include <set>

namespace {

using namespace record_test;

// local is set when the image brings its own colour table; x, y, w and h give the rectangle it
// covers.
struct GifFrame {
    int delay = 0;  // 1/100 s
    bool local = false;
    int x = 0, y = 0, w = 0, h = 0;
};

struct Gif {
    // -1 means the extension was absent, and -2 means its data did not start with sub-block 1.
    int loops = -1;  // from the NETSCAPE2.0 extension
    std::vector<std::uint32_t> global;
    std::vector<GifFrame> frames;
};

// GIF stores integers little-endian.
int le16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}

// GIF's LZW, decoded as decoders do: codes widen once the table holds 1 << bits entries.
std::vector<std::uint8_t> lzw_decode(const std::vector<std::uint8_t>& in, int min_bits) {
    std::vector<std::uint8_t> out;
    // Each code stands for its prefix code's string followed by one suffix byte. first holds the
    // string's first byte and length its size. Root codes have prefix -1 and length 1.
    std::vector<int> prefix(4096, -1), length(4096, 1);
    std::vector<std::uint8_t> suffix(4096), first(4096);
    const int clear = 1 << min_bits, end = clear + 1;
    for (int i = 0; i < clear; ++i) suffix[i] = first[i] = static_cast<std::uint8_t>(i);
    // The first free code comes after the clear and end codes.
    int bits = min_bits + 1, next = clear + 2, prev = -1;
    std::size_t bitpos = 0;
    const auto emit = [&](int code) {
        const std::size_t at = out.size();
        out.resize(at + length[code]);
        // Writes the string from its last byte backwards by following the prefixes.
        for (int c = code, i = length[code] - 1; c >= 0; c = prefix[c], --i) out[at + i] = suffix[c];
    };
    const auto add = [&](int p, std::uint8_t c) {
        // The table stops at 4096 entries, and later adds are ignored until a clear code arrives.
        if (next >= 4096) return;
        prefix[next] = p;
        suffix[next] = c;
        first[next] = first[p];
        length[next] = length[p] + 1;
        ++next;
    };
    bool ended = false;
    while (bitpos + bits <= in.size() * 8) {
        int code = 0;
        // Codes are packed starting from the lowest bit of each byte.
        for (int b = 0; b < bits; ++b, ++bitpos) code |= ((in[bitpos / 8] >> (bitpos % 8)) & 1) << b;
        if (code == clear) {
            bits = min_bits + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end) {
            ended = true;
            break;
        }
        // After a clear, the first code must be a literal.
        if (prev < 0) {
            EXPECT_LT(code, clear);
            emit(code);
        } else if (code < next) {
            emit(code);
            // The new entry is the previous string plus the first byte of this one.
            add(prev, first[code]);
        } else if (code == next) {
            // This code is the entry about to be made: the previous string plus its own first
            // byte. It is added first so that emit can read it.
            add(prev, first[prev]);
            emit(code);
        } else {
            ADD_FAILURE() << "code " << code << " beyond the table (" << next << ")";
            break;
        }
        // For example, with min_bits 8 codes start 9 bits wide and become 10 bits once next
        // reaches 512; they never grow past 12.
        if (next == (1 << bits) && bits < 12) ++bits;
        prev = code;
    }
    EXPECT_TRUE(ended) << "no end code";
    // Only the padding bits of the last byte, at most 7, may follow the end code.
    EXPECT_LE(in.size() * 8 - bitpos, 7u) << "data after the end code";
    return out;
}

std::vector<std::uint32_t> read_table(const std::vector<std::uint8_t>& f, std::size_t& pos, int size_bits) {
    // The table has 2 << size_bits entries, so a size field of 7 gives 256 colours.
    std::vector<std::uint32_t> t(std::size_t{2} << size_bits);
    for (auto& c : t) {
        c = std::uint32_t{f[pos]} << 16 | std::uint32_t{f[pos + 1]} << 8 | f[pos + 2];
        pos += 3;
    }
    return t;
}

// Gathers length-prefixed sub-blocks and also consumes the zero length that ends them.
std::vector<std::uint8_t> sub_blocks(const std::vector<std::uint8_t>& f, std::size_t& pos) {
    std::vector<std::uint8_t> data;
    while (pos < f.size() && f[pos] != 0) {
        const std::size_t n = f[pos];
        data.insert(data.end(), f.begin() + static_cast<std::ptrdiff_t>(pos + 1), f.begin() + static_cast<std::ptrdiff_t>(pos + 1 + n));
        pos += 1 + n;
    }
    ++pos;
    return data;
}

// Calls seen with each frame and the whole picture it shows.
using Seen = std::function<void(const GifFrame&, const Pixels& canvas)>;

Gif decode_gif(const std::vector<std::uint8_t>& f, const Seen& seen) {
    Gif gif;
    EXPECT_TRUE(f.size() > 13 && std::memcmp(f.data(), "GIF89a", 6) == 0);
    EXPECT_EQ(le16(&f[6]), kW);
    EXPECT_EQ(le16(&f[8]), kH);
    // The 6-byte signature and the 7-byte screen descriptor come before any other block.
    std::size_t pos = 13;
    // Bit 0x80 marks a global table, and the low three bits give its size.
    if (f[10] & 0x80) gif.global = read_table(f, pos, f[10] & 7);
    Pixels canvas(static_cast<std::size_t>(kW) * kH, 0);
    // Set by a control extension and cleared after each image, so every image must have its own
    // extension.
    int delay = -1;
    bool trailer = false;
    while (pos < f.size() && !trailer) {
        const std::uint8_t tag = f[pos++];
        if (tag == 0x3B) {
            trailer = true;
        } else if (tag == 0x21) {
            const std::uint8_t label = f[pos++];
            if (label == 0xF9) {
                EXPECT_EQ(f[pos], 4);
                EXPECT_EQ(f[pos + 1], 0x04);  // disposal 1, no transparency
                // The delay is in hundredths of a second; the 5 skipped bytes are the size byte
                // and the four data bytes.
                delay = le16(&f[pos + 2]);
                pos += 5;
                EXPECT_EQ(f[pos++], 0);
            } else if (label == 0xFF && f[pos] == 11 && std::memcmp(&f[pos + 1], "NETSCAPE2.0", 11) == 0) {
                pos += 12;
                const auto data = sub_blocks(f, pos);
                EXPECT_EQ(data.size(), 3u);
                if (data.size() == 3) gif.loops = data[0] == 1 ? le16(&data[1]) : -2;
            } else {
                // Any other extension is skipped.
                sub_blocks(f, pos);
            }
        } else if (tag == 0x2C) {
            GifFrame fr;
            fr.x = le16(&f[pos]);
            fr.y = le16(&f[pos + 2]);
            fr.w = le16(&f[pos + 4]);
            fr.h = le16(&f[pos + 6]);
            const std::uint8_t packed = f[pos + 8];
            pos += 9;
            EXPECT_TRUE(fr.w > 0 && fr.h > 0 && fr.x + fr.w <= kW && fr.y + fr.h <= kH);
            EXPECT_EQ(packed & 0x40, 0);  // not interlaced
            fr.local = (packed & 0x80) != 0;
            const auto table = fr.local ? read_table(f, pos, packed & 7) : gif.global;
            const int min_bits = f[pos++];
            const auto indices = lzw_decode(sub_blocks(f, pos), min_bits);
            EXPECT_EQ(indices.size(), std::size_t(fr.w) * fr.h);
            for (std::size_t i = 0; i < indices.size() && i < std::size_t(fr.w) * fr.h; ++i) {
                EXPECT_LT(indices[i], table.size());
                if (indices[i] >= table.size()) break;
                // Indices fill the rectangle row by row.
                canvas[(fr.y + i / fr.w) * kW + fr.x + i % fr.w] = table[indices[i]];
            }
            EXPECT_GE(delay, 0) << "an image without its control extension";
            fr.delay = delay;
            delay = -1;
            seen(fr, canvas);
            gif.frames.push_back(fr);
        } else {
            ADD_FAILURE() << "block " << int(tag) << " at " << pos - 1;
            break;
        }
    }
    EXPECT_TRUE(trailer);
    EXPECT_EQ(pos, f.size());
    return gif;
}

// The end of the first k retraces in 1/100 s, rounded.
std::int64_t end_cs(std::int64_t k) {
    // The multiplication comes before the division so that only the final result is rounded.
    return std::llround(double(k * record::kFrameNum) * 100 / record::kFrameDen);
}

// The picture of retrace k; the reference stays valid until the next call.
using PictureOf = std::function<const Pixels&(int)>;

// Records n retraces and decodes the file. Every frame must show the picture of the retrace
// its time starts at and last at least 2/100 s, and all together the run's time within 10 ms.
Gif record_gif(const std::string& path, int n, const PictureOf& picture, const Seen& seen = [](const GifFrame&, const Pixels&) {}) {
    {
        auto enc = record::make_gif(path);
        for (int k = 0; k < n; ++k) enc->add(picture_of(picture(k)));
        enc->finish();
    }
    std::int64_t start = 0;
    int k = 0;
    std::size_t j = 0;
    const Gif gif = decode_gif(read_bytes(path), [&](const GifFrame& fr, const Pixels& canvas) {
        while (k < n && end_cs(k) < start) ++k;
        if (k < n && end_cs(k) == start) {
            EXPECT_TRUE(canvas == picture(k)) << "frame " << j << ", retrace " << k;
        } else {
            ADD_FAILURE() << "frame " << j << " starts at " << start << "/100 s, no retrace's time";
        }
        // Each frame must last at least 2/100 s.
        EXPECT_GE(fr.delay, 2) << "frame " << j;
        start += fr.delay;
        ++j;
        seen(fr, canvas);
    });
    const double run = double(n) * record::kFrameNum / record::kFrameDen;
    EXPECT_LT(std::abs(start * 0.01 - run), 0.010) << n << " retraces: " << start << "/100 s";
    return gif;
}

// Copies one rectangle of from into p.
Pixels with_band_of(Pixels p, const Pixels& from, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) p[static_cast<std::size_t>(y) * kW + x] = from[static_cast<std::size_t>(y) * kW + x];
    return p;
}

TEST(Gif, FramesShowTheirPicturesWithGlobalAndLocalColours) {
    const Pixels a = text_picture(1);
    Pixels new_colour = a;
    // 40 pixels take a colour that text_picture never makes.
    for (int x = 300; x < 340; ++x) new_colour[static_cast<std::size_t>(50) * kW + x] = 0x123456;
    Pixels full(static_cast<std::size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The low byte is i itself, so the picture holds 256 distinct colours.
            const std::uint32_t i = static_cast<std::uint32_t>(x + y * 3) & 255;  // 256 colours
            full[static_cast<std::size_t>(y) * kW + x] = i | (255 - i) << 8 | ((i * 37) & 255) << 16;
        }
    std::vector<Pixels> pictures;
    for (int k = 0; k < 16; ++k) {
        if (k < 3) pictures.push_back(a);                                                       // unchanged
        else if (k < 6) pictures.push_back(with_band_of(a, text_picture(10 + k), 200, 100 + k, 320, 62));  // bands
        else if (k < 9) pictures.push_back(new_colour);  // a colour not in the global table
        else if (k < 12) pictures.push_back(full);       // 256 colours
        else pictures.push_back(a);
    }
    const PictureOf picture = [&](int k) -> const Pixels& { return pictures[k]; };
    const int n = 16;
    TempDir dir;
    const std::string path = dir.file("run.gif");
    // The global table must begin with exactly the colours of a.
    const std::set<std::uint32_t> colours_a(a.begin(), a.end());
    // A local table exactly where the changed rectangle has a colour the global one lacks;
    // no frame repeats the one before.
    bool saw_local = false;
    Pixels before;
    std::vector<bool> outside_global;
    // Records whether each frame's rectangle shows a colour outside the global table, so that it
    // can be matched against the frame's local flag.
    const Gif gif = record_gif(path, n, picture, [&](const GifFrame& fr, const Pixels& canvas) {
        bool outside = false;
        for (int y = fr.y; y < fr.y + fr.h; ++y)
            for (int x = fr.x; x < fr.x + fr.w; ++x) outside |= !colours_a.count(canvas[static_cast<std::size_t>(y) * kW + x]);
        outside_global.push_back(outside);
        // A frame equal to the one before would mean unchanged retraces were not merged into a
        // longer delay.
        EXPECT_FALSE(canvas == before) << "a frame repeats the one before";
        before = canvas;
    });

    EXPECT_EQ(gif.loops, 0);
    ASSERT_GE(gif.global.size(), colours_a.size());
    EXPECT_EQ(std::set<std::uint32_t>(gif.global.begin(), gif.global.begin() + static_cast<std::ptrdiff_t>(colours_a.size())),
              colours_a);
    ASSERT_EQ(outside_global.size(), gif.frames.size());
    for (std::size_t j = 0; j < gif.frames.size(); ++j) {
        EXPECT_EQ(gif.frames[j].local, outside_global[j]) << "frame " << j;
        saw_local |= gif.frames[j].local;
    }
    EXPECT_TRUE(saw_local);
    // With pictures 0 to 2 merged into one frame, frames[1] is the first band.
    EXPECT_LT(gif.frames[1].w * gif.frames[1].h, kW * kH / 4) << "a band is not written as a whole picture";

    const std::string probe = ffprobe_frames(path);
    if (!probe.empty()) {
        EXPECT_EQ(probe, "gif," + std::to_string(gif.frames.size()));
    }
}

TEST(Gif, DelaysAddUpToTheRun) {
    // A dot that moves every retrace.
    Pixels dot_pixels(static_cast<std::size_t>(kW) * kH, 0x000080);
    std::size_t dot_at = 0;
    // Clears the previous dot and draws the next one in the same buffer, which is why the returned
    // reference lasts only until the next call.
    const PictureOf dot = [&](int k) -> const Pixels& {
        dot_pixels[dot_at] = 0x000080;
        // The dot moves along a row one pixel per retrace and drops to the next row after 720
        // retraces.
        dot_at = static_cast<std::size_t>(k / kW % kH) * kW + k % kW;
        dot_pixels[dot_at] = 0xFFFFFF;
        return dot_pixels;
    };
    // 7: the last retrace alone would last 1/100 s, and 2/100 s in its place would be 10 ms too long.
    for (const int n : {1, 2, 3, 4, 5, 7, 100, 4205}) {
        TempDir dir;
        EXPECT_FALSE(record_gif(dir.file("t.gif"), n, dot).frames.empty());
    }
    // A still picture: one frame that lasts the whole run.
    TempDir dir;
    const Pixels still_pixels = text_picture(3);
    const PictureOf still = [&](int) -> const Pixels& { return still_pixels; };
    // 100 identical retraces must give one frame that lasts the whole run.
    const Gif gif = record_gif(dir.file("still.gif"), 100, still);
    EXPECT_EQ(gif.frames.size(), 1u);
}

TEST(Gif, Faults) {
    check_faults(record::make_gif, "gif");
}

} // namespace
