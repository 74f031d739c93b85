#pragma once

namespace vokapp {

// Animates the key prompt on the logo screen until a key waits; takes no key.
void Waitkey();

} // namespace vokapp
