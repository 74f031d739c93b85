#pragma once

namespace vokapp {

// Writes the application file from the answers and shows the end screen with its name.
void WriteApplication();

} // namespace vokapp
