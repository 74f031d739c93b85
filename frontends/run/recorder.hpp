#pragma once
// --record: every retrace of the run, as the monitor shows it, into one or more files. The
// pictures go to the encoders on a thread of their own through a short queue: when the
// encoders fall behind, the run waits for them (a real-time front end then slows down
// rather than drop a frame from the recording).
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

namespace pc { class Machine; }

namespace frontends {

class Recorder {
public:
    static constexpr std::size_t kQueueFrames = 8;

    // Opens one encoder a request; video pictures are width x height.
    Recorder(const std::vector<RecordRequest>& requests, int width, int height);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool empty() const { return outputs_.empty(); }
    // A retrace began: the picture of the frame just scanned goes to every recording.
    void frame(const pc::Machine& m);
    // Completes every file. Returns one line for each recording that failed.
    std::vector<std::string> finish();

private:
    struct Output {
        std::string path;
        bool lossless = false;
        std::unique_ptr<record::Encoder> encoder;
        std::string error;  // set when it failed: no more frames go to it
    };
    struct Item {
        pc::Image raw;       // as rendered: 320x400 or 720x400
        pc::Image lossless;  // 720x400, mode 13h pixels doubled and centred (when asked for)
    };
    void work();

    std::vector<Output> outputs_;
    bool any_lossless_ = false, any_video_ = false;
    pc::Image rendered_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    bool closing_ = false;
    std::thread worker_;
};

// The 720x400 picture of lossless recordings: text as shown; mode 13h (320x400) with each
// pixel doubled across, 640x400 centred on the border colour (DAC entry 0, as the VGA's
// overscan shows it: one of the picture's own 256 colours, so a GIF frame never needs 257).
void compose_lossless(const pc::Image& raw, std::uint32_t border, pc::Image& out);

} // namespace frontends
