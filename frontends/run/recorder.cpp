#include "frontends/run/recorder.hpp"

#include <algorithm>

#include "pc/machine.hpp"
#include "pc/video.hpp"

namespace frontends {
namespace {

constexpr int kLosslessWidth = 720;
constexpr int kLosslessHeight = 400;

record::Picture picture_of(const pc::Image& image) { return {image.width, image.height, image.pixels.data()}; }

} // namespace

void compose_lossless(const pc::Image& raw, std::uint32_t border, pc::Image& out) {
    out.width = kLosslessWidth;
    out.height = kLosslessHeight;
    out.pixels.assign(static_cast<std::size_t>(kLosslessWidth) * kLosslessHeight, border);
    if (raw.width == kLosslessWidth && raw.height == kLosslessHeight) {
        out.pixels = raw.pixels;
        return;
    }
    const int width = std::min(raw.width * 2, kLosslessWidth);
    const int left = (kLosslessWidth - width) / 2;
    for (int y = 0; y < std::min(raw.height, kLosslessHeight); ++y) {
        const std::uint32_t* src = raw.pixels.data() + static_cast<std::size_t>(y) * raw.width;
        std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * kLosslessWidth + left;
        for (int x = 0; x < width; ++x) dst[x] = src[x / 2];
    }
}

Recorder::Recorder(const std::vector<RecordRequest>& requests, int width, int height) {
    for (const RecordRequest& r : requests) {
        Output o;
        o.path = r.path;
        o.lossless = r.format == record::Format::Gif || r.format == record::Format::Apng;
        try {
            if (r.format == record::Format::Gif) o.encoder = record::make_gif(r.path);
            else if (r.format == record::Format::Apng) o.encoder = record::make_apng(r.path);
            else o.encoder = record::make_video(r.path, r.format, width, height);
        } catch (const record::Error& e) {
            o.error = e.message;
        }
        any_lossless_ = any_lossless_ || o.lossless;
        any_video_ = any_video_ || !o.lossless;
        outputs_.push_back(std::move(o));
    }
    if (!outputs_.empty()) worker_ = std::thread([this] { work(); });
}

Recorder::~Recorder() { finish(); }

void Recorder::frame(const pc::Machine& m) {
    if (outputs_.empty()) return;
    pc::render(m, rendered_);
    Item item;
    if (any_lossless_) compose_lossless(rendered_, pc::palette_rgb(m)[0], item.lossless);
    if (any_video_) item.raw = rendered_;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.size() < kQueueFrames || closing_; });
    if (closing_) return;
    queue_.push_back(std::move(item));
    changed_.notify_all();
}

void Recorder::work() {
    for (;;) {
        Item item;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
            if (queue_.empty()) return;
            item = std::move(queue_.front());
            queue_.pop_front();
            changed_.notify_all();
        }
        for (Output& o : outputs_) {
            if (!o.encoder || !o.error.empty()) continue;
            try {
                o.encoder->add(picture_of(o.lossless ? item.lossless : item.raw));
            } catch (const record::Error& e) {
                o.error = e.message;
                o.encoder.reset();  // no file is left behind for a recording that failed
            }
        }
    }
}

std::vector<std::string> Recorder::finish() {
    {
        std::lock_guard lock(mutex_);
        if (closing_) return {};
        closing_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();  // it empties the queue first
    std::vector<std::string> errors;
    for (Output& o : outputs_) {
        if (o.encoder && o.error.empty()) {
            try {
                o.encoder->finish();
            } catch (const record::Error& e) {
                o.error = e.message;
            }
        }
        o.encoder.reset();
        if (!o.error.empty()) errors.push_back("recording " + o.path + " stopped: " + o.error);
    }
    return errors;
}

} // namespace frontends
