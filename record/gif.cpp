// GIF89a, looping: retraces merged so that each frame lasts at least 2/100 s and shows the
// picture at the start of its time; a frame ends at its retrace's time rounded to 1/100 s,
// so the total stays within 5 ms of the run's (a lone retrace lasts 2/100 s; a last frame
// shorter than that joins the one before). A frame after the first holds only the rectangle
// that changed since the frame before it (disposal "do not dispose"), indexed by the global
// colour table when every colour there is in it, else by a local table of the rectangle's
// own colours. A frame equal to the one before lengthens that one instead. A picture of
// more than 256 colours is an Error: no GIF frame holds it without loss.
#include "record/animation_file.hpp"
#include "record/encoder.hpp"
#include "record/frame_box.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace record {

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 400;
constexpr std::int64_t kMinDelay = 2;       // 1/100 s: browsers slow shorter frames down
constexpr std::int64_t kMaxDelay = 0xFFFF;

// The end of the first `frames` retraces in 1/100 s, rounded to the nearest unit.
std::int64_t end_cs(std::int64_t frames) {
    return (frames * kFrameNum * 100 * 2 + kFrameDen) / (kFrameDen * 2);
}

// Up to 256 colours and their indices, in the order they were first seen.
class Palette {
public:
    Palette() { clear(); }
    void clear() {
        slots_.fill(kEmpty);
        colours_.clear();
    }
    std::size_t size() const { return colours_.size(); }
    const std::vector<std::uint32_t>& colours() const { return colours_; }

    // The index of colour, or -1.
    int find(std::uint32_t colour) const {
        for (std::size_t s = hash(colour);; s = (s + 1) & (kSlots - 1)) {
            if (slots_[s].colour == colour) return slots_[s].index;
            if (slots_[s].colour == kEmpty.colour) return -1;
        }
    }
    // The index of colour, added if new; -1 once there would be more than 256.
    int insert(std::uint32_t colour) {
        std::size_t s = hash(colour);
        for (;; s = (s + 1) & (kSlots - 1)) {
            if (slots_[s].colour == colour) return slots_[s].index;
            if (slots_[s].colour == kEmpty.colour) break;
        }
        if (colours_.size() == 256) return -1;
        slots_[s] = {colour, static_cast<std::uint16_t>(colours_.size())};
        colours_.push_back(colour);
        return slots_[s].index;
    }
    // Bits of a GIF colour table that holds them all (1 to 8).
    int bits() const {
        int b = 1;
        while ((std::size_t{1} << b) < colours_.size()) ++b;
        return b;
    }

private:
    struct Slot {
        std::uint32_t colour;
        std::uint16_t index;
    };
    static constexpr std::size_t kSlots = 1024;
    static constexpr Slot kEmpty{0xFFFFFFFFu, 0};
    static std::size_t hash(std::uint32_t c) { return (c * 0x9E3779B1u) >> 22; }

    std::array<Slot, kSlots> slots_{};
    std::vector<std::uint32_t> colours_;
};

// GIF's LZW: codes of min_bits + 1 up to 12 bits, least significant bit first, a clear
// code first and whenever the table is full, the end code last; in sub-blocks of at most
// 255 bytes ending with an empty one.
class Lzw {
public:
    void encode(const std::uint8_t* in, std::size_t n, int min_bits, std::vector<std::uint8_t>& out) {
        out_ = &out;
        out.push_back(static_cast<std::uint8_t>(min_bits));
        block_.clear();
        acc_ = 0;
        nacc_ = 0;
        const int clear = 1 << min_bits;
        const int end = clear + 1;
        int bits = min_bits + 1;
        int next = clear + 2;
        reset();
        put(clear, bits);
        if (n > 0) {
            int prefix = in[0];
            for (std::size_t i = 1; i < n; ++i) {
                const std::uint8_t c = in[i];
                const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | c;
                std::size_t s = (key * 0x9E3779B1u) >> (32 - kHashBits);
                while (keys_[s] != kNone && keys_[s] != key) s = (s + 1) & (kHashSlots - 1);
                if (keys_[s] == key) {
                    prefix = codes_[s];
                    continue;
                }
                put(prefix, bits);
                if (next == 4096) {
                    put(clear, bits);
                    reset();
                    bits = min_bits + 1;
                    next = clear + 2;
                } else {
                    keys_[s] = key;
                    codes_[s] = static_cast<std::uint16_t>(next++);
                    // The decoder adds this entry one code later: it widens its codes once
                    // its table holds 1 << bits entries, which ours then exceeds.
                    if (next > (1 << bits) && bits < 12) ++bits;
                }
                prefix = c;
            }
            put(prefix, bits);
        }
        put(end, bits);
        if (nacc_ > 0) byte(static_cast<std::uint8_t>(acc_));
        flush_block();
        out.push_back(0);
    }

private:
    static constexpr int kHashBits = 13;
    static constexpr std::size_t kHashSlots = std::size_t{1} << kHashBits;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    void reset() { std::fill(keys_.begin(), keys_.end(), kNone); }
    void put(int code, int bits) {
        acc_ |= static_cast<std::uint32_t>(code) << nacc_;
        nacc_ += bits;
        while (nacc_ >= 8) {
            byte(static_cast<std::uint8_t>(acc_));
            acc_ >>= 8;
            nacc_ -= 8;
        }
    }
    void byte(std::uint8_t b) {
        block_.push_back(b);
        if (block_.size() == 255) flush_block();
    }
    void flush_block() {
        if (block_.empty()) return;
        out_->push_back(static_cast<std::uint8_t>(block_.size()));
        out_->insert(out_->end(), block_.begin(), block_.end());
        block_.clear();
    }

    std::array<std::uint32_t, kHashSlots> keys_{};
    std::array<std::uint16_t, kHashSlots> codes_{};
    std::vector<std::uint8_t>* out_ = nullptr;
    std::vector<std::uint8_t> block_;
    std::uint32_t acc_ = 0;
    int nacc_ = 0;
};

void put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_table(std::vector<std::uint8_t>& out, const Palette& palette) {
    const std::size_t entries = std::size_t{1} << palette.bits();
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint32_t c = i < palette.size() ? palette.colours()[i] : 0;
        out.push_back(static_cast<std::uint8_t>(c >> 16));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c));
    }
}

} // namespace

class GifEncoder final : public Encoder {
public:
    explicit GifEncoder(const std::string& path) : file_(path) {}

    void add(const Picture& picture) override {
        if (finished_) file_.fail("a frame after the end of the recording");
        if (picture.width != kWidth || picture.height != kHeight) {
            file_.fail("a picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                       ", not 720 x 400");
        }
        if (frames_ > 0) {
            const std::int64_t end = end_cs(frames_);
            if (end - pending_start_ < kMinDelay) {
                ++frames_;  // too soon: this retrace's picture is not shown
                return;
            }
            close_pending(end - pending_start_);
            pending_start_ = end;
        }
        const std::size_t n = static_cast<std::size_t>(kWidth) * kHeight;
        pending_.resize(n);
        for (std::size_t i = 0; i < n; ++i) pending_[i] = picture.pixels[i] & 0xFFFFFFu;
        ++frames_;
    }

    void finish() override {
        if (finished_) file_.fail("the recording is already finished");
        if (frames_ == 0) file_.fail("no frames recorded");
        finished_ = true;
        const std::int64_t delay = end_cs(frames_) - pending_start_;
        if (delay >= kMinDelay || !lengthen_last(delay)) close_pending(std::max(delay, kMinDelay));
        const std::uint8_t trailer = 0x3B;
        file_.write(&trailer, 1);
        file_.commit();
    }

private:
    // Adds delay to the frame written last, if there is one and its delay can hold it.
    bool lengthen_last(std::int64_t delay) {
        if (!written_ || last_delay_ + delay > kMaxDelay) return false;
        last_delay_ += delay;
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(last_delay_), static_cast<std::uint8_t>(last_delay_ >> 8)};
        file_.patch(last_delay_offset_, bytes, 2);
        return true;
    }

    // Writes the pending picture as a frame of delay 1/100 s.
    void close_pending(std::int64_t delay) {
        out_.clear();
        Box box{0, 0, kWidth, kHeight};
        if (!written_) {
            global_.clear();
            colours_of(box);
            std::swap(global_, local_);
            out_.insert(out_.end(), {'G', 'I', 'F', '8', '9', 'a'});
            put16(out_, kWidth);
            put16(out_, kHeight);
            out_.push_back(static_cast<std::uint8_t>(0x80 | 0x70 | (global_.bits() - 1)));
            out_.push_back(0);  // background
            out_.push_back(0);  // square pixels
            put_table(out_, global_);
            // Loop forever.
            static const std::uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                                                0x03, 0x01, 0x00, 0x00, 0x00};
            out_.insert(out_.end(), std::begin(loop), std::end(loop));
        } else {
            box = changed(shown_.data(), pending_.data(), kWidth, kHeight);
            if (box.empty()) {
                if (lengthen_last(delay)) return;
                box = {0, 0, 1, 1};
            }
        }
        const bool local = !index_with_global(box);
        if (local) colours_of(box);
        const Palette& palette = local ? local_ : global_;

        last_delay_offset_ = file_.size() + out_.size() + 4;
        last_delay_ = delay;
        out_.insert(out_.end(), {0x21, 0xF9, 0x04, 0x04});  // disposal 1: the frame stays
        put16(out_, static_cast<int>(delay));
        out_.insert(out_.end(), {0x00, 0x00});
        out_.push_back(0x2C);
        put16(out_, box.x0);
        put16(out_, box.y0);
        put16(out_, box.x1 - box.x0);
        put16(out_, box.y1 - box.y0);
        out_.push_back(local ? static_cast<std::uint8_t>(0x80 | (palette.bits() - 1)) : 0);
        if (local) put_table(out_, palette);
        lzw_.encode(indices_.data(), indices_.size(), std::max(2, palette.bits()), out_);
        file_.write(out_);
        written_ = true;
        std::swap(shown_, pending_);
    }

    // indices_ of the box's pixels through index_of(colour); false as soon as it gives none.
    // Runs of one colour ask once.
    template <class IndexOf>
    bool index_box(const Box& box, IndexOf index_of) {
        indices_.clear();
        std::uint32_t last = 0xFFFFFFFFu;
        int index = 0;
        for (int y = box.y0; y < box.y1; ++y) {
            const std::uint32_t* row = pending_.data() + static_cast<std::size_t>(y) * kWidth;
            for (int x = box.x0; x < box.x1; ++x) {
                if (row[x] != last) {
                    index = index_of(row[x]);
                    if (index < 0) return false;
                    last = row[x];
                }
                indices_.push_back(static_cast<std::uint8_t>(index));
            }
        }
        return true;
    }

    // indices_ from the global table; false if a colour of the box is not in it.
    bool index_with_global(const Box& box) {
        return index_box(box, [&](std::uint32_t colour) { return global_.find(colour); });
    }

    // local_ of the box's colours and indices_ into it.
    void colours_of(const Box& box) {
        local_.clear();
        if (!index_box(box, [&](std::uint32_t colour) { return local_.insert(colour); }))
            file_.fail("a picture of more than 256 colours, which a GIF frame cannot hold");
    }

    AnimationFile file_;
    bool finished_ = false;
    bool written_ = false;
    std::int64_t frames_ = 0;           // retraces added
    std::int64_t pending_start_ = 0;    // the pending frame's start, 1/100 s
    std::vector<std::uint32_t> pending_;  // the picture of the frame not yet written
    std::vector<std::uint32_t> shown_;    // the picture of the frame written last
    std::uint64_t last_delay_offset_ = 0;
    std::int64_t last_delay_ = 0;
    Palette global_;
    Palette local_;
    Lzw lzw_;
    std::vector<std::uint8_t> indices_;
    std::vector<std::uint8_t> out_;
};

std::unique_ptr<Encoder> make_gif(const std::string& path) {
    return std::make_unique<GifEncoder>(path);
}

} // namespace record
