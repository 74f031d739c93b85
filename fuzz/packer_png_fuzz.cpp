// The packer's PNG reader: any file is read as an indexed image or refused with one line.
// read_indexed_png reads a path, so each input is written to one scratch file first
// ($TMPDIR, else /dev/shm, else /tmp), which is removed when the run ends.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_check.hpp"
#include "tools/packer/png_io.hpp"

namespace {

std::string scratch_path() {
    std::string dir = "/tmp";
    if (const char* t = std::getenv("TMPDIR"); t && *t) dir = t;
    else if (access("/dev/shm", W_OK) == 0) dir = "/dev/shm";
    return dir + "/vok-packer-png-fuzz-" + std::to_string(getpid()) + ".png";
}

const std::string& scratch() {
    static const std::string path = [] {
        std::string p = scratch_path();
        std::atexit([] { std::remove(scratch().c_str()); });
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(scratch().c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
        std::perror(scratch().c_str());
        std::abort();
    }
    packer::IndexedImage image;
    try {
        image = packer::read_indexed_png(scratch());
    } catch (const std::runtime_error& e) {
        fuzz::require_one_line(e.what(), "read_indexed_png");
        return 0;
    }
    fuzz::require(image.width > 0 && image.height > 0, "an image has pixels");
    fuzz::require(image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height),
                  "width x height pixels");
    fuzz::require(image.palette.size() <= 256, "at most 256 palette entries");
    return 0;
}
