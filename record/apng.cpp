// Animated PNG: every retrace a frame, RGB 8-bit, each frame after the first only the
// rectangle that changed since the one before (dispose none, blend source: the rest of the
// canvas stays). Delays are in 1/10000 s, rounded cumulatively so that the total never
// drifts from the run's time by more than half a unit.
#include "record/animation_file.hpp"
#include "record/encoder.hpp"
#include "record/frame_box.hpp"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace record {

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 400;
constexpr std::int64_t kDelayDen = 10000;
constexpr int kLevel = 2;  // deflate level: speed matters more than size

void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

// The end of frame k's time in 1/kDelayDen s, rounded to the nearest unit.
std::int64_t end_units(std::int64_t frames) {
    return (frames * kFrameNum * kDelayDen * 2 + kFrameDen) / (kFrameDen * 2);
}

} // namespace

class ApngEncoder final : public Encoder {
public:
    explicit ApngEncoder(const std::string& path) : file_(path) {
        if (deflateInit(&z_, kLevel) != Z_OK) file_.fail("zlib cannot start");
        z_ready_ = true;
        static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        file_.write(signature, sizeof signature);
        std::uint8_t ihdr[13] = {};
        put32(ihdr, kWidth);
        put32(ihdr + 4, kHeight);
        ihdr[8] = 8;   // bits per sample
        ihdr[9] = 2;   // RGB
        chunk("IHDR", ihdr, sizeof ihdr);
        std::uint8_t actl[8] = {};  // num_frames set by finish; num_plays 0: loop forever
        actl_offset_ = file_.size() + 8;
        chunk("acTL", actl, sizeof actl);
    }

    ~ApngEncoder() override {
        if (z_ready_) deflateEnd(&z_);
    }

    void add(const Picture& picture) override {
        if (finished_) file_.fail("a frame after the end of the recording");
        if (picture.width != kWidth || picture.height != kHeight) {
            file_.fail("a picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                       ", not 720 x 400");
        }
        Box box{0, 0, kWidth, kHeight};
        if (frames_ > 0) {
            box = changed(canvas_.data(), picture.pixels, kWidth, kHeight);
            // Nothing changed: one pixel that repeats the canvas keeps the frame's time.
            if (box.empty()) box = {0, 0, 1, 1};
        } else {
            canvas_.resize(static_cast<std::size_t>(kWidth) * kHeight);
        }
        const int w = box.x1 - box.x0;
        const int h = box.y1 - box.y0;

        const std::int64_t delay = end_units(frames_ + 1) - end_units(frames_);
        std::uint8_t fctl[26] = {};
        put32(fctl, sequence_++);
        put32(fctl + 4, static_cast<std::uint32_t>(w));
        put32(fctl + 8, static_cast<std::uint32_t>(h));
        put32(fctl + 12, static_cast<std::uint32_t>(box.x0));
        put32(fctl + 16, static_cast<std::uint32_t>(box.y0));
        put16(fctl + 20, static_cast<std::uint16_t>(delay));
        put16(fctl + 22, static_cast<std::uint16_t>(kDelayDen));
        fctl[24] = 0;  // dispose none
        fctl[25] = 0;  // blend source
        chunk("fcTL", fctl, sizeof fctl);

        // Rows with filter 1 (the difference to the pixel on the left): flat areas become zeros.
        rows_.resize(static_cast<std::size_t>(h) * (1 + static_cast<std::size_t>(w) * 3));
        std::uint8_t* out = rows_.data();
        for (int y = box.y0; y < box.y1; ++y) {
            const std::uint32_t* src = picture.pixels + static_cast<std::size_t>(y) * kWidth;
            *out++ = 1;
            std::uint32_t left = 0;
            for (int x = box.x0; x < box.x1; ++x) {
                const std::uint32_t p = src[x];
                *out++ = static_cast<std::uint8_t>((p >> 16) - (left >> 16));
                *out++ = static_cast<std::uint8_t>((p >> 8) - (left >> 8));
                *out++ = static_cast<std::uint8_t>(p - left);
                left = p;
            }
            std::memcpy(canvas_.data() + static_cast<std::size_t>(y) * kWidth + box.x0, src + box.x0,
                        static_cast<std::size_t>(w) * 4);
        }
        deflate_rows();
        if (frames_ == 0) {
            chunk("IDAT", packed_.data() + 4, packed_.size() - 4);
        } else {
            put32(packed_.data(), sequence_++);
            chunk("fdAT", packed_.data(), packed_.size());
        }
        ++frames_;
    }

    void finish() override {
        if (finished_) file_.fail("the recording is already finished");
        if (frames_ == 0) file_.fail("no frames recorded");
        finished_ = true;
        chunk("IEND", nullptr, 0);
        std::uint8_t actl[8] = {};
        put32(actl, frames_);
        // The chunk's CRC covers the type and the data.
        std::uint8_t crc_bytes[4];
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>("acTL"), 4);
        crc = crc32(crc, actl, sizeof actl);
        put32(crc_bytes, static_cast<std::uint32_t>(crc));
        file_.patch(actl_offset_, actl, 4);
        file_.patch(actl_offset_ + sizeof actl, crc_bytes, 4);
        file_.commit();
    }

private:
    // The filtered rows deflated into packed_, after 4 bytes left for a sequence number.
    void deflate_rows() {
        if (deflateReset(&z_) != Z_OK) file_.fail("zlib failed");
        const std::size_t bound = deflateBound(&z_, static_cast<uLong>(rows_.size()));
        packed_.resize(4 + bound);
        z_.next_in = rows_.data();
        z_.avail_in = static_cast<uInt>(rows_.size());
        z_.next_out = packed_.data() + 4;
        z_.avail_out = static_cast<uInt>(bound);
        if (deflate(&z_, Z_FINISH) != Z_STREAM_END) file_.fail("zlib failed");
        packed_.resize(4 + (bound - z_.avail_out));
    }

    void chunk(const char* type, const std::uint8_t* data, std::size_t n) {
        std::uint8_t head[8];
        put32(head, static_cast<std::uint32_t>(n));
        std::memcpy(head + 4, type, 4);
        uLong crc = crc32(0, head + 4, 4);
        if (n > 0) crc = crc32(crc, data, static_cast<uInt>(n));
        std::uint8_t tail[4];
        put32(tail, static_cast<std::uint32_t>(crc));
        file_.write(head, sizeof head);
        if (n > 0) file_.write(data, n);
        file_.write(tail, sizeof tail);
    }

    AnimationFile file_;
    z_stream z_{};
    bool z_ready_ = false;
    bool finished_ = false;
    std::uint64_t actl_offset_ = 0;
    std::uint32_t frames_ = 0;
    std::uint32_t sequence_ = 0;
    std::vector<std::uint32_t> canvas_;
    std::vector<std::uint8_t> rows_;
    std::vector<std::uint8_t> packed_;
};

std::unique_ptr<Encoder> make_apng(const std::string& path) {
    return std::make_unique<ApngEncoder>(path);
}

} // namespace record
