// Placeholder until the terminal front end lands.
#include "frontends/factory.hpp"

namespace frontends {
std::unique_ptr<Frontend> make_terminal(const FrontendConfig&) {
    throw StartupError{64, "the terminal front end is not built in"};
}
} // namespace frontends
