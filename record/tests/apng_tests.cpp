/*
 * Tests the APNG encoder by decoding its output here. decode_apng checks the signature, each
 * chunk's CRC, the chunk order and sequence numbers. It inflates and unfilters each frame's region
 * and paints it onto one canvas that persists across frames. Each Frame holds the canvas as it
 * stood after that frame, plus the frame's delay. The tests compare these canvases with the
 * pictures added, check that the delays add up to the run's time, and run the shared fault checks.
 */
#include "record/tests/animation_support.hpp"

#include <zlib.h>

#include <cmath>
#include <cstring>

namespace {

using namespace record_test;

// PNG stores integers big-endian.
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
int be16(const std::uint8_t* p) {
    return p[0] << 8 | p[1];
}

struct Frame {
    Pixels canvas;  // the whole picture shown
    int delay_num = 0;
    int delay_den = 0;
};

// Reads an RGB APNG as a decoder does: every chunk's CRC, sequence numbers, each frame's
// region inflated, unfiltered and put on the canvas by its dispose and blend operations.
std::vector<Frame> decode_apng(const std::vector<std::uint8_t>& f, std::uint32_t& plays) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_TRUE(f.size() > 8 && std::memcmp(f.data(), sig, 8) == 0);
    std::vector<Frame> frames;
    // The canvas carries over between frames because later frames may cover only a region, drawn
    // with dispose none and blend source.
    Pixels canvas(static_cast<std::size_t>(kW) * kH, 0);
    // fcTL and fdAT chunks share one sequence counter, starting at 0. The frame count declared in
    // acTL is compared with the frames found at the end.
    std::uint32_t declared = 0, next_seq = 0;
    int fw = 0, fh = 0, fx = 0, fy = 0;
    std::vector<std::uint8_t> data;
    bool have_frame = false, ended = false;
    std::string first_type;

    // Finishes the pending frame from its gathered IDAT or fdAT bytes. Each row is one filter byte
    // plus 3 bytes per pixel, so a 720-wide frame has rows of 2161 bytes.
    const auto complete = [&] {
        if (!have_frame) return;
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(fh) * (1 + fw * 3));
        uLongf len = raw.size();
        ASSERT_EQ(uncompress(raw.data(), &len, data.data(), data.size()), Z_OK);
        ASSERT_EQ(len, raw.size());
        const std::size_t stride = static_cast<std::size_t>(fw) * 3;
        // prev starts as a row of zeros, which is what PNG uses above the first row.
        std::vector<std::uint8_t> prev(stride, 0), cur(stride);
        for (int y = 0; y < fh; ++y) {
            const std::uint8_t* row = raw.data() + y * (stride + 1);
            const int filter = row[0];
            for (std::size_t i = 0; i < stride; ++i) {
                // a is the byte one pixel to the left (3 bytes per pixel), b the byte above, and c
                // the byte above and to the left; each is zero outside the region.
                const int a = i >= 3 ? cur[i - 3] : 0, b = prev[i], c = i >= 3 ? prev[i - 3] : 0;
                int pred = 0;
                switch (filter) {
                case 0: pred = 0; break;
                case 1: pred = a; break;
                case 2: pred = b; break;
                case 3: pred = (a + b) / 2; break;
                case 4: {
                    // Paeth: the neighbour nearest to a + b - c wins, with ties broken in the
                    // order a, b, c.
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default: ADD_FAILURE() << "filter " << filter; return;
                }
                // The unsigned byte cast makes the addition wrap modulo 256, as PNG requires.
                cur[i] = static_cast<std::uint8_t>(row[1 + i] + pred);
            }
            for (int x = 0; x < fw; ++x)
                canvas[static_cast<std::size_t>(fy + y) * kW + fx + x] =
                    std::uint32_t{cur[x * 3]} << 16 | std::uint32_t{cur[x * 3 + 1]} << 8 | cur[x * 3 + 2];
            std::swap(prev, cur);
        }
        frames.back().canvas = canvas;
        data.clear();
        have_frame = false;
    };

    // Each chunk has 12 bytes besides its data: length, type and CRC.
    for (std::size_t pos = 8; pos < f.size() && !ended;) {
        if (pos + 12 > f.size()) {
            ADD_FAILURE() << "a chunk cut short";
            break;
        }
        const std::uint32_t len = be32(&f[pos]);
        const std::string type(reinterpret_cast<const char*>(&f[pos + 4]), 4);
        if (pos + 12 + len > f.size()) {
            ADD_FAILURE() << type << " cut short";
            break;
        }
        const std::uint8_t* d = &f[pos + 8];
        // The CRC covers the type and the data, not the length.
        EXPECT_EQ(crc32(crc32(0, &f[pos + 4], 4), d, len), be32(d + len)) << type;
        if (first_type.empty()) first_type = type;
        if (type == "IHDR") {
            EXPECT_EQ(be32(d), std::uint32_t(kW));
            EXPECT_EQ(be32(d + 4), std::uint32_t(kH));
            EXPECT_EQ(d[8], 8);
            // Bit depth 8 and colour type 2, which means RGB with no alpha.
            EXPECT_EQ(d[9], 2);
            EXPECT_EQ(d[12], 0);  // not interlaced
        } else if (type == "acTL") {
            declared = be32(d);
            plays = be32(d + 4);
        } else if (type == "fcTL") {
            // A new fcTL ends the frame before it.
            complete();
            EXPECT_EQ(be32(d), next_seq++);
            fw = static_cast<int>(be32(d + 4));
            fh = static_cast<int>(be32(d + 8));
            fx = static_cast<int>(be32(d + 12));
            fy = static_cast<int>(be32(d + 16));
            EXPECT_TRUE(fw > 0 && fh > 0 && fx + fw <= kW && fy + fh <= kH);
            if (frames.empty()) {
                // The first frame must cover the whole canvas.
                EXPECT_TRUE(fw == kW && fh == kH && fx == 0 && fy == 0);
            }
            EXPECT_EQ(d[24], 0);  // dispose none
            EXPECT_EQ(d[25], 0);  // blend source
            // The delay numerator and denominator sit at offsets 20 and 22.
            frames.push_back({{}, be16(d + 20), be16(d + 22)});
            have_frame = true;
        } else if (type == "IDAT") {
            // IDAT belongs only to the first frame.
            EXPECT_EQ(frames.size(), 1u);
            data.insert(data.end(), d, d + len);
        } else if (type == "fdAT") {
            EXPECT_GT(frames.size(), 1u);
            EXPECT_EQ(be32(d), next_seq++);
            // The first 4 bytes of an fdAT are its sequence number, not image data.
            data.insert(data.end(), d + 4, d + len);
        } else if (type == "IEND") {
            complete();
            ended = true;
            // IEND must be the last bytes of the file.
            EXPECT_EQ(pos + 12, f.size());
        }
        pos += 12 + len;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(first_type, "IHDR");
    EXPECT_EQ(declared, frames.size());
    return frames;
}

// The XOR with the position keeps the band from being a single colour.
Pixels with_band(Pixels p, int x0, int y0, int w, int h, std::uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) p[static_cast<std::size_t>(y) * kW + x] = colour ^ static_cast<std::uint32_t>(x * 7 + y);
    return p;
}

// The five pictures cover an unchanged frame, a band, a full change and a single pixel. plays
// starts at 99 so the check below shows that acTL was read, with 0 meaning loop forever.
TEST(Apng, EveryFrameDecodesToItsPicture) {
    TempDir dir;
    const std::string path = dir.file("run.png");
    std::vector<Pixels> pics;
    pics.push_back(text_picture(1));
    pics.push_back(pics.back());                                        // unchanged
    pics.push_back(with_band(pics.back(), 200, 100, 320, 62, 0x123456)); // a band
    pics.push_back(text_picture(2));                                    // everything
    Pixels corner = pics.back();
    // Changing only the last pixel gives a 1 by 1 region that touches the right and bottom edges.
    corner[static_cast<std::size_t>(kW) * kH - 1] ^= 0xFFFFFF;           // the last pixel alone
    pics.push_back(corner);
    {
        auto enc = record::make_apng(path);
        for (const auto& p : pics) enc->add(picture_of(p));
        enc->finish();
    }
    std::uint32_t plays = 99;
    const auto frames = decode_apng(read_bytes(path), plays);
    EXPECT_EQ(plays, 0u);
    ASSERT_EQ(frames.size(), pics.size());
    for (std::size_t k = 0; k < frames.size(); ++k) EXPECT_TRUE(frames[k].canvas == pics[k]) << "frame " << k;

    const std::string probe = ffprobe_frames(path);
    if (!probe.empty()) {
        EXPECT_EQ(probe, "apng,5");
    }
}

TEST(Apng, DelaysAddUpToTheRun) {
    const double frame = double(record::kFrameNum) / record::kFrameDen;
    for (const int n : {1, 2, 3, 100, 701}) {
        TempDir dir;
        const std::string path = dir.file("t.apng");
        Pixels p(static_cast<std::size_t>(kW) * kH, 0);
        {
            auto enc = record::make_apng(path);
            for (int k = 0; k < n; ++k) {
                // One more pixel is set each time, so every picture differs from the one before.
                p[static_cast<std::size_t>(k % kH) * kW + k % kW] = 0xFFFFFF;
                enc->add(picture_of(p));
            }
            enc->finish();
        }
        std::uint32_t plays = 0;
        const auto frames = decode_apng(read_bytes(path), plays);
        ASSERT_EQ(frames.size(), std::size_t(n));
        EXPECT_TRUE(frames.back().canvas == p);
        double total = 0;
        for (const auto& f : frames) {
            ASSERT_GT(f.delay_den, 0);
            // One frame, to the unit.
            EXPECT_LE(std::abs(double(f.delay_num) / f.delay_den - frame), 1.0 / f.delay_den);
            total += double(f.delay_num) / f.delay_den;
        }
        // The sum must also be within one unit, so rounding errors must not pile up, even over 701
        // frames.
        EXPECT_LE(std::abs(total - n * frame), 1.0 / frames[0].delay_den) << n << " frames";
    }
}

TEST(Apng, Faults) {
    check_faults(record::make_apng, "png");
}

} // namespace
