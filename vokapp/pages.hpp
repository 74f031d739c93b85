#pragma once

namespace vokapp {

// Page 1 of the form; returns when its last field is left forwards.
void Page1();
// Page 2: True when its last field is left forwards, False when its first is left backwards.
bool Page2();

} // namespace vokapp
