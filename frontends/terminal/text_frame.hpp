#pragma once
// Text modes as terminal cells: the page that pc/video.hpp describes, coloured through the
// attribute controller and the DAC, with the terminal's own cursor in its place.
#include "frontends/terminal/screen.hpp"
#include "pc/video.hpp"

namespace pc { class Machine; }

namespace frontends::term {

inline constexpr int kTextCols = pc::kTextColumns;
inline constexpr int kTextRows = pc::kTextRows;

// Builds the cells and cursor of the text screen as shown this frame. Without
// blink_phase_matters blinking text is shown as in its on phase (a final picture).
void text_screen(const pc::Machine& m, Screen& out, bool blink_phase_matters = true);

} // namespace frontends::term
