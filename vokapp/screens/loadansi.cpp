#include "vokapp/screens/loadansi.hpp"

#include <cstring>

#include "pc/pc.hpp"

void LoadAnsi(std::uint8_t Which)
{
    const std::uint8_t* Picture = nullptr;
    switch (Which) {
    case 1: Picture = INTRO; break;
    case 2: Picture = Screen1; break;
    case 3: Picture = Screen2; break;
    case 4: Picture = EndScrn; break;
    default: return;  // no such image: the screen stays as it is
    }
    // One block move of the whole 80x50 image; rows 26-50 go to the memory behind the
    // visible 80x25 page. No retrace wait: callers load while the palette is dark.
    std::uint8_t* Video = pc::mem(pc::kTextSegment, 0);
    std::memcpy(Video, Picture, INTRO_LENGTH);
}
