#pragma once
// Everything the rendered picture depends on, kept from the last frame, so an unchanged
// frame (a form waiting for a key) costs a comparison instead of a render.
#include <cstdint>
#include <vector>

namespace pc { class Machine; }

namespace frontends::sdl {

class Snapshot {
public:
    // Takes the machine's video state; true when it differs from the previous one.
    bool update(const pc::Machine& m);

private:
    std::vector<std::uint8_t> previous_;
    std::vector<std::uint8_t> current_;
};

} // namespace frontends::sdl
