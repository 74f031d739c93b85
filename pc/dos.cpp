// DOS services (int 21h) that these programs use:
//   02h write the character in DL      09h write DS:DX up to the first "$"
//   4Ch end the program with the code in AL
// Console output goes through the BIOS teletype, as DOS's CON device does.
#include "pc/machine.hpp"

namespace pc {

void Machine::int21(Regs& r) {
    switch (r.ah()) {
    case 0x02: bios_teletype(r.dl()); break;
    case 0x09: {
        std::uint32_t at = (static_cast<std::uint32_t>(r.ds) << 4) + r.dx;
        while (at < kMemorySize && memory_[at] != '$') bios_teletype(memory_[at++]);
        r.set_al('$');
        break;
    }
    case 0x4C: throw Terminated{r.al()};
    default: break;
    }
}

} // namespace pc
