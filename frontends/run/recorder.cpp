/*
 * Records the run's frames on a worker thread. frame() on the run's thread renders an indexed
 * picture and queues it, waiting while 8 are queued. work() either deflates each picture into the
 * spool or hands it to encode(). encode() turns palette indices into colours and, for GIF and
 * APNG, centres the picture on a 720x400 frame. Used pictures go to spare_ so their memory is
 * reused. close() sets closing_, and the worker then drains the queue, replays the spool at a
 * lower priority, finishes each encoder and sets done_. finish() joins the worker and reports
 * failed outputs once. An output that fails keeps its message and loses its encoder.
 */
#include "frontends/run/recorder.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "pc/machine.hpp"
#include "pc/video.hpp"

namespace frontends {
namespace {

constexpr int kLosslessWidth = 720;
constexpr int kLosslessHeight = 400;

record::Picture picture_of(const pc::Image& image) { return {image.width, image.height, image.pixels.data()}; }

} // namespace

// Example: 320x400 mode 13h gives width = min(640, 720) = 640 and left = 40, and out pixel x takes
// src[x / 2]. Rows below raw.height keep the border fill. A picture wider than 360 only shows its
// first 360 columns.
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

// When one encoder fails to open, its message is kept and the other outputs still record.
Recorder::Recorder(const std::vector<RecordRequest>& requests, int width, int height, bool spooled) {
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
    spooled_ = spooled;
    // When the spool cannot be made, every output fails, so no worker starts below.
    if (spooled && !outputs_.empty()) {
        try {
            spool_ = std::make_unique<record::Spool>();
        } catch (const record::Error& e) {
            fail_all(e.message);
        }
    }
    // No thread (and no frames) when nothing can be recorded.
    if (std::any_of(outputs_.begin(), outputs_.end(), [](const Output& o) { return o.error.empty(); }))
        worker_ = std::thread([this] { work(); });
}

Recorder::~Recorder() { finish(); }

std::string Recorder::paths() const {
    std::string out;
    for (const Output& o : outputs_) out += (out.empty() ? "" : ", ") + o.path;
    return out;
}

// Without a worker, frames are dropped here and not counted. Rendering runs outside the lock so
// the worker can take queued pictures meanwhile. The wait holds the run back until the queue has
// room.
void Recorder::frame(const pc::Machine& m) {
    if (!worker_.joinable()) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.size() < kQueueFrames || closing_; });
    if (closing_) return;
    pc::IndexedImage picture;
    if (!spare_.empty()) {
        picture = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();
    pc::render_indexed(m, picture);
    lock.lock();
    queue_.push_back(std::move(picture));
    ++frames_;
    changed_.notify_all();
}

// Outputs that have already failed keep their first message.
void Recorder::fail_all(const std::string& message) {
    for (Output& o : outputs_) {
        if (!o.error.empty()) continue;
        o.error = message;
        o.encoder.reset();  // no file is left behind for a recording that failed
    }
}

// raw_ and lossless_ are reused from picture to picture, and only the worker touches them.
// lossless_ is built once per picture and shared by every lossless output.
void Recorder::encode(const record::IndexedPicture& picture) {
    raw_.width = picture.width;
    raw_.height = picture.height;
    raw_.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    for (std::size_t i = 0; i < raw_.pixels.size(); ++i) raw_.pixels[i] = picture.colours[picture.pixels[i]];
    // Mode 13h's border is DAC entry 0; a text picture fills the whole frame.
    if (any_lossless_) compose_lossless(raw_, picture.colours[0], lossless_);
    for (Output& o : outputs_) {
        if (!o.encoder || !o.error.empty()) continue;
        try {
            o.encoder->add(picture_of(o.lossless ? lossless_ : raw_));
        } catch (const record::Error& e) {
            o.error = e.message;
            o.encoder.reset();
        }
    }
}

void Recorder::work() {
    for (;;) {
        pc::IndexedImage picture;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
            // The loop ends only when the queue is empty, so every frame queued before close()
            // still gets handled.
            if (queue_.empty()) break;
            picture = std::move(queue_.front());
            queue_.pop_front();
            // This wakes a frame() call that is waiting for room in the queue.
            changed_.notify_all();
        }
        const record::IndexedPicture view{picture.width, picture.height, picture.pixels.data(),
                                          picture.colours.data()};
        if (spool_) {
            try {
                spool_->add(view);
            } catch (const record::Error& e) {
                // After the spool fails, later pictures go to encode(), which finds every output
                // failed and skips them.
                fail_all(e.message);
                spool_.reset();
            }
        } else {
            encode(view);
        }
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(picture));
    }
    if (spool_) {
        // The run goes on, in real time: the encoding gives way to it.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        try {
            spool_->replay([&](const record::IndexedPicture& picture) { encode(picture); });
        } catch (const record::Error& e) {
            fail_all(e.message);
        }
        spool_.reset();
    }
    for (Output& o : outputs_) {
        if (!o.encoder || !o.error.empty()) continue;
        try {
            o.encoder->finish();
        } catch (const record::Error& e) {
            o.error = e.message;
        }
        // The encoder is released even when finish() fails.
        o.encoder.reset();
    }
    std::lock_guard lock(mutex_);
    done_ = true;
}

void Recorder::close() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
}

bool Recorder::busy() const {
    std::lock_guard lock(mutex_);
    return spooled_ && worker_.joinable() && closing_ && !done_;
}

// The thread is joined before any output is read. A second call returns no lines.
std::vector<std::string> Recorder::finish() {
    close();
    if (worker_.joinable()) worker_.join();
    if (finished_) return {};
    finished_ = true;
    std::vector<std::string> errors;
    for (Output& o : outputs_)
        if (!o.error.empty()) errors.push_back("recording " + o.path + " stopped: " + o.error);
    return errors;
}

} // namespace frontends
