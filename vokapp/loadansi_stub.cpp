// Stand-in while the stored screens are not built: every screen is blank.
#include "pc/pc.hpp"
#include "vokapp/screens/loadansi.hpp"

void LoadAnsi(std::uint8_t Which) {
    if (Which < 1 || Which > 4) return;
    for (std::uint16_t offset = 0; offset < 8000; offset += 2) pc::pokew(pc::kTextSegment, offset, 0x0720);
}
