// Placeholder until the window front end lands.
#include "frontends/factory.hpp"

namespace frontends {
std::unique_ptr<Frontend> make_sdl(const FrontendConfig&) {
    throw StartupError{64, "the window front end is not built in"};
}
bool sdl_display_available() { return false; }
} // namespace frontends
