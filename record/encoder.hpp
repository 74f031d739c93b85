#pragma once
// Recordings of a run: one picture per vertical retrace, written as a video (MP4, WebM) or an
// animation (GIF, APNG). Every encoder takes the pictures one after the other; picture k is
// shown from the start of retrace k of the recording for exactly one frame of the VGA,
// 800 x 449 clocks of 25.175 MHz = 1796/125875 s (70.086 frames a second).
#include <cstdint>
#include <memory>
#include <string>

namespace record {

inline constexpr std::int64_t kFrameNum = 1796;    // one frame lasts kFrameNum / kFrameDen s
inline constexpr std::int64_t kFrameDen = 125875;

// 0x00RRGGBB pixels, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;
};

// A recording that cannot go on (the disk is full, the path cannot be written): one line.
struct Error {
    std::string message;
};

class Encoder {
public:
    virtual ~Encoder() = default;
    // The next frame. Throws Error.
    virtual void add(const Picture& picture) = 0;
    // Completes the file with every frame added so far, so that it plays to its last
    // frame. Throws Error. A recorder that is destroyed without finish leaves no file.
    virtual void finish() = 0;
};

enum class Format { Mp4, WebM, Gif, Apng };

// The format named by the path's extension (.mp4, .webm, .gif, .apng or .png), if any.
bool format_of(const std::string& path, Format& out);

// Lossless animations: every picture is 720 x 400 (text mode as shown; mode 13h with each
// pixel doubled, 640 x 400, centred). The file is made beside path and renamed onto it
// by finish. GIF keeps at least 2/100 s a frame by merging retraces, with a total time
// within 10 ms of the run's; APNG keeps every retrace.
std::unique_ptr<Encoder> make_gif(const std::string& path);
std::unique_ptr<Encoder> make_apng(const std::string& path);

// Videos at width x height (4:3): pictures of any size are enlarged by whole factors and
// then smoothly to the exact size, as the window shows them.
std::unique_ptr<Encoder> make_video(const std::string& path, Format format, int width, int height);

} // namespace record
