#pragma once
// Text modes as the monitor shows them: 80x25 cells with colours from the DAC through the
// attribute controller, blinking by frame count, the cursor from the CRTC.
#include <cstdint>
#include <vector>

#include "frontends/terminal/screen.hpp"

namespace pc { class Machine; }

namespace frontends::term {

inline constexpr int kTextCols = 80;
inline constexpr int kTextRows = 25;

// Builds the cells and cursor of the text screen as shown this frame. Without
// blink_phase_matters blinking text is shown as in its on phase (a final picture).
void text_screen(const pc::Machine& m, Screen& out, bool blink_phase_matters = true);

// Remembers what the last text frame was made of, to skip frames that change nothing.
class TextInputs {
public:
    // True when nothing that a text frame shows changed since the last call; records now.
    bool unchanged(const pc::Machine& m);
    void forget() { known_ = false; }

private:
    std::vector<std::uint8_t> last_;
    bool known_ = false;
};

} // namespace frontends::term
