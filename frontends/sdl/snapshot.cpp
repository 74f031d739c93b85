#include "frontends/sdl/snapshot.hpp"

#include "pc/machine.hpp"

namespace frontends::sdl {

namespace {
constexpr std::size_t kGraphicsBytes = 0x10000;
constexpr std::size_t kTextBytes = 0x8000;
}

bool Snapshot::update(const pc::Machine& m) {
    current_.clear();
    const std::uint8_t mode = m.video_mode();
    current_.push_back(mode);
    const auto& crtc = m.crtc().regs;
    current_.insert(current_.end(), crtc.begin(), crtc.end());
    const auto& attr = m.attribute();
    current_.insert(current_.end(), attr.palette.begin(), attr.palette.end());
    current_.push_back(attr.blink_enabled);
    for (const auto& e : m.dac().entries) {
        current_.push_back(e.r);
        current_.push_back(e.g);
        current_.push_back(e.b);
    }
    if (mode == 0x13) {
        current_.insert(current_.end(), m.graphics_memory(), m.graphics_memory() + kGraphicsBytes);
    } else {
        // The cursor blinks every 8 frames, blinking text every 16.
        current_.push_back(static_cast<std::uint8_t>((m.frames() / 8) % 4));
        current_.insert(current_.end(), m.text_memory(), m.text_memory() + kTextBytes);
    }
    const bool changed = current_ != previous_;
    previous_.swap(current_);
    return changed;
}

} // namespace frontends::sdl
