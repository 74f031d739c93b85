#include "vokapp/appfile.hpp"

namespace vokapp {

void WriteApplication() {}

} // namespace vokapp
