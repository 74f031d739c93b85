#pragma once
// --record: every retrace of the run, as the monitor shows it, into one or more files. The
// pictures go on a thread of their own through a short queue; when that thread falls
// behind, the run waits for it (so no frame is ever dropped from a recording).
//   direct (headless): the thread encodes each picture as it comes.
//   spooled (real time): the thread only keeps each picture, deflated, in a temporary file,
//     which costs a real-time run a few per cent of a core at most; the encoding happens
//     once the recording is closed, on the same thread at a low priority.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontends/run/options.hpp"
#include "pc/render.hpp"
#include "record/encoder.hpp"
#include "record/spool.hpp"

namespace pc { class Machine; }

namespace frontends {

class Recorder {
public:
    static constexpr std::size_t kQueueFrames = 8;

    // Opens one encoder a request; video pictures are width x height.
    Recorder(const std::vector<RecordRequest>& requests, int width, int height, bool spooled = false);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool empty() const { return outputs_.empty(); }
    // A retrace began: the picture of the frame just scanned goes to every recording.
    void frame(const pc::Machine& m);
    // Takes no more frames and lets the thread complete the files; returns at once.
    void close();
    // True while a closed spooled recording is still being encoded.
    bool busy() const;
    // The frames taken and the paths, for a line about a recording being completed.
    std::int64_t frames() const { return frames_; }
    std::string paths() const;
    // Closes, waits until every file is complete and returns one line for each recording
    // that failed.
    std::vector<std::string> finish();

private:
    struct Output {
        std::string path;
        bool lossless = false;
        std::unique_ptr<record::Encoder> encoder;
        std::string error;  // set when it failed: no more frames go to it
    };
    void work();
    void encode(const record::IndexedPicture& picture);
    void fail_all(const std::string& message);

    std::vector<Output> outputs_;
    bool any_lossless_ = false, any_video_ = false;
    std::unique_ptr<record::Spool> spool_;
    std::int64_t frames_ = 0;
    pc::Image raw_, lossless_;  // the worker's
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<pc::IndexedImage> queue_;
    std::vector<pc::IndexedImage> spare_;  // pictures whose memory is used again
    bool spooled_ = false;
    bool closing_ = false, done_ = false, finished_ = false;
    std::thread worker_;
};

// The 720x400 picture of lossless recordings: text as shown; mode 13h (320x400) with each
// pixel doubled across, 640x400 centred on the border colour (DAC entry 0, as the VGA's
// overscan shows it: one of the picture's own 256 colours, so a GIF frame never needs 257).
void compose_lossless(const pc::Image& raw, std::uint32_t border, pc::Image& out);

} // namespace frontends
