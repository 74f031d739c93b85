// packer: builds the three blocks of an intro's data image from editable sources, and turns
// blocks back into sources.
//   packer pack SETTINGS OUTDIR [--cpp=FILE]   write font.bin, introdata.bin, picture.bin
//   packer unpack IMAGEDIR OUTDIR              write settings.txt, scroll.txt, font.txt,
//                                              picture.png, end.bin
//   packer check IMAGEDIR                      hold an image against the limits
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "tools/packer/errors.hpp"
#include "tools/packer/pack.hpp"

namespace {

constexpr int kExitBadSource = 1, kExitUsage = 64;

int usage() {
    std::fprintf(stderr,
                 "usage: packer pack SETTINGS OUTDIR [--cpp=FILE]\n"
                 "       packer unpack IMAGEDIR OUTDIR\n"
                 "       packer check IMAGEDIR\n");
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "pack" && (argc == 4 || argc == 5)) {
            const packer::Blocks blocks = packer::pack(argv[2]);
            packer::write_blocks(blocks, argv[3]);
            if (argc == 5) {
                const std::string option = argv[4];
                if (option.rfind("--cpp=", 0) != 0) return usage();
                const std::string path = option.substr(6);
                std::ofstream out(path, std::ios::binary);
                out << packer::builtin_source(blocks);
                if (!out) throw packer::SourceError(path + ": cannot write");
            }
            return 0;
        }
        if (command == "unpack" && argc == 4) {
            packer::unpack(packer::read_blocks(argv[2]), argv[3]);
            return 0;
        }
        if (command == "check" && argc == 3) {
            packer::read_blocks(argv[2]);
            std::printf("%s: keeps every limit\n", argv[2]);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "packer: %s\n", e.what());
        return kExitBadSource;
    }
    return usage();
}
