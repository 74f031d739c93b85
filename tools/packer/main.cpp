// packer: builds the three blocks of an intro's data image from editable sources, and turns
// blocks back into sources.
//   packer pack SETTINGS OUTDIR [--cpp=FILE]   write font.bin, introdata.bin, picture.bin
//   packer unpack IMAGEDIR OUTDIR              write settings.txt, scroll.txt, font.txt,
//                                              picture.png, end.bin
//   packer check IMAGEDIR                      hold an image against the limits
// Exit status (one line "packer: ..." on stderr for each but 0): 0 done; 64 a wrong command
// line; 65 a source or an image that breaks a limit or is malformed (as vgaintro --image
// refuses it); 66 a source or an image that cannot be read; 73 an output that cannot be
// written. `pack` also warns, with lines "packer: FILE: ..." on stderr and exit status 0, of
// what packs but shows flaws on the screen, and prints on stdout how a picture that it
// quantised came out.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/packer/errors.hpp"
#include "tools/packer/pack.hpp"

namespace {

constexpr int kExitUsage = 64, kExitBadSource = 65, kExitCannotRead = 66, kExitCannotWrite = 73;

constexpr char kUsage[] =
    "usage: packer pack SETTINGS OUTDIR [--cpp=FILE]   pack sources into font.bin, introdata.bin,\n"
    "                                                  picture.bin (and a C++ array with --cpp)\n"
    "       packer unpack IMAGEDIR OUTDIR              an image back into sources\n"
    "       packer check IMAGEDIR                      hold an image against the limits\n"
    "       packer -h | --help                         this text\n"
    "\n"
    "Exit codes:\n"
    "  0   done (pack may warn on standard error of flaws that show on the screen)\n"
    "  64  a wrong command line\n"
    "  65  a source or an image breaks a limit or is malformed (vgaintro --image refuses it alike)\n"
    "  66  a source or an image cannot be read\n"
    "  73  an output cannot be written\n";

int usage() {
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// What the sources that unpack gives cannot carry of the image.
void print_notes(const std::string& dir, const packer::Blocks& blocks) {
    for (const std::string& note : packer::round_trip_notes(blocks)) std::printf("%s: %s\n", dir.c_str(), note.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if ((command == "-h" || command == "--help") && argc == 2) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        if (command == "pack" && (argc == 4 || argc == 5)) {
            std::string cpp_path;
            if (argc == 5) {
                const std::string option = argv[4];
                if (option.rfind("--cpp=", 0) != 0 || option.size() == 6) return usage();
                cpp_path = option.substr(6);
            }
            std::vector<std::string> warnings;
            packer::PictureReport report;
            const packer::Blocks blocks = packer::pack(argv[2], &warnings, &report);
            for (const std::string& w : warnings) std::fprintf(stderr, "packer: %s\n", w.c_str());
            packer::write_blocks(blocks, argv[3]);
            if (report.quantised)
                std::printf("%s: picture quantised to %d colours and %d reserved, mean square error %.2f "
                            "(libimagequant's estimate %.2f)\n",
                            argv[2], report.colours, report.reserved, report.error, report.quantiser_error);
            if (!cpp_path.empty()) packer::write_output(cpp_path, packer::builtin_source(blocks));
            return 0;
        }
        if (command == "unpack" && argc == 4) {
            const packer::Blocks blocks = packer::read_blocks(argv[2]);
            packer::unpack(blocks, argv[3]);
            print_notes(argv[2], blocks);
            return 0;
        }
        if (command == "check" && argc == 3) {
            const packer::Blocks blocks = packer::read_blocks(argv[2]);
            std::printf("%s: keeps every limit\n", argv[2]);
            print_notes(argv[2], blocks);
            return 0;
        }
    } catch (const packer::ReadFailure& e) {
        std::fprintf(stderr, "packer: %s\n", e.what());
        return kExitCannotRead;
    } catch (const packer::WriteFailure& e) {
        std::fprintf(stderr, "packer: %s\n", e.what());
        return kExitCannotWrite;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "packer: %s\n", e.what());
        return kExitBadSource;
    }
    return usage();
}
