#pragma once
// A recording kept cheaply while a program runs in real time, to be encoded afterwards: the
// indexed pictures of the retraces, each one the difference from the one before it,
// deflated, in a nameless temporary file (in $TMPDIR, else /tmp) that vanishes with the
// process. Spooling a retrace of the intro costs well under a millisecond; encoding it as
// H.264 costs ten times that.
#include <cstdint>
#include <functional>
#include <vector>

#include "record/encoder.hpp"

namespace record {

// A picture as indices into 256 colours (0x00RRGGBB).
struct IndexedPicture {
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr;
    const std::uint32_t* colours = nullptr;  // 256 entries
};

class Spool {
public:
    Spool();  // throws Error
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    // Keeps the next picture. Throws Error (the disk is full, say).
    void add(const IndexedPicture& picture);
    std::int64_t frames() const { return frames_; }
    // Hands every picture kept, in order, to each; a picture lives for its call only.
    // Throws Error, and whatever each throws.
    void replay(const std::function<void(const IndexedPicture&)>& each) const;

private:
    int fd_ = -1;
    std::int64_t frames_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> previous_, difference_, packed_;
    std::vector<std::uint32_t> colours_;
};

} // namespace record
