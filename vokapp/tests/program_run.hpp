#pragma once
// Runs the real vokapp executable headless in a working directory of its own.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/files.hpp"
#include "testsupport/headless_run.hpp"
#include "testsupport/json_lite.hpp"
#include "testsupport/temp_dir.hpp"

namespace vokapp_test {

namespace fs = std::filesystem;

using testsupport::read_bytes;
using testsupport::read_file;
using testsupport::TempDir;

struct ProgramRun : testsupport::RunResult {
    std::uint8_t ch(int x, int y) const { return screen.at(((y - 1) * 80 + (x - 1)) * 2); }
    std::uint8_t attr(int x, int y) const { return screen.at(((y - 1) * 80 + (x - 1)) * 2 + 1); }
    std::string text(int x, int y, int count) const;
};

// Runs vokapp --headless --keys=keys plus extra options in dir; the screen (4000 bytes) and
// state come from the end of the run.
// file_size_limit_bytes >= 0 caps the size of any file the program writes (RLIMIT_FSIZE):
// writes past it fail as on a full disk. Such a run writes no dumps.
ProgramRun run_vokapp(const fs::path& dir, const std::string& keys, const std::vector<std::string>& extra = {},
                      long file_size_limit_bytes = -1);

// The DAC entries 0..63 right after a mode 3 set: what the program must leave behind.
std::vector<std::vector<int>> mode3_palette();
std::vector<std::vector<int>> dac_of(const jsonlite::Value& state, int count);

} // namespace vokapp_test
