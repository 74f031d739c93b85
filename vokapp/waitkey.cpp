#include "vokapp/waitkey.hpp"

#include "console/crt.hpp"

namespace vokapp {

void Waitkey() {
    while (!console::KeyPressed()) {
    }
}

} // namespace vokapp
