#pragma once
// Where the picture goes in the window. A VGA monitor shows both 400-line modes on the
// same 4:3 tube, so 320x400 and 720x400 alike fill a 4:3 picture.
//   aspect:  the largest 4:3 picture that fits, centred; the source is first enlarged by
//            whole factors (nearest neighbour, so pixels stay sharp) and that is then
//            stretched smoothly onto the picture.
//   integer: the whole-factor enlargement alone, centred (not exactly 4:3).
//   stretch: like aspect, but filling the whole window.
#include <string_view>

namespace frontends::sdl {

enum class ScaleMode { Aspect, Integer, Stretch };

// Parses "aspect", "integer" or "stretch"; false for anything else.
bool parse_scale_mode(std::string_view name, ScaleMode& out);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct ScalePlan {
    int factor_x = 1;  // whole-number nearest-neighbour enlargement
    int factor_y = 1;
    Rect picture;      // where the enlarged source lands, smoothly stretched if sizes differ
    bool needs_stretch() const;
    int prescaled_w(int source_w) const { return source_w * factor_x; }
    int prescaled_h(int source_h) const { return source_h * factor_y; }
    int source_w = 0;
    int source_h = 0;
};

ScalePlan plan_scale(ScaleMode mode, int source_w, int source_h, int window_w, int window_h);

// The largest 4:3 rectangle that fits into w x h, centred.
Rect fit_4_3(int w, int h);

struct Size {
    int w = 0, h = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The window size to open with on a display whose usable area is usable_w x usable_h:
// 4:3 with a height of two or more times the 400 scan lines where that leaves a margin,
// else the 4:3 picture that fills 90% of the area.
Size default_window_size(int usable_w, int usable_h);

} // namespace frontends::sdl
