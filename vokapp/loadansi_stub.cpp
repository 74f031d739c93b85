// Stand-in while the stored screens are not built: shows nothing.
#include "vokapp/screens/loadansi.hpp"

void LoadAnsi(std::uint8_t) {}
