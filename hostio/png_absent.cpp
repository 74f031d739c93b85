// The browser build has no PNG writer: a screenshot there is refused with a reason.
#include "hostio/png.hpp"

namespace hostio {

bool write_png(const std::string& path, int, int, const std::uint32_t*, std::string& error) {
    error = path + ": screenshots are not written in the browser";
    return false;
}

} // namespace hostio
