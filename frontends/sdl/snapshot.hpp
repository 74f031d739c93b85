#pragma once
// Everything the rendered picture depends on, kept from the last frame, so an unchanged
// frame (a form waiting for a key) costs a comparison instead of a render, and a changed
// text frame tells which pixel rows it touched.
#include <cstdint>
#include <vector>

#include "frontends/sdl/scaling.hpp"

namespace pc { class Machine; }

namespace frontends::sdl {

class Snapshot {
public:
    // Takes the machine's video state; true when the picture differs from the previous
    // one, with the pixel rows that can differ in changes.
    bool update(const pc::Machine& m, ChangedRows& changes);
    // True when the last update saw the program change something (registers, DAC, video
    // memory), not only the cursor or text blinking by the frame count.
    bool content_changed() const { return content_changed_; }

private:
    struct State {
        std::vector<std::uint8_t> registers;  // mode, CRTC, attribute palette, blink, DAC
        std::vector<std::uint8_t> cells;      // text: the visible page
        std::uint8_t cursor_phase = 0;        // text: 1 while the cursor shows
        std::uint8_t blink_phase = 0;         // text: 1 while blinking characters are off
    };
    State now_, before_;
    bool have_before_ = false;
    bool content_changed_ = true;
    std::vector<std::uint8_t> graphics_;  // the mode 13h frame buffer of the previous frame
};

} // namespace frontends::sdl
