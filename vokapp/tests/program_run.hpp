#pragma once
// Runs the real vokapp executable headless in a working directory of its own.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "vokapp/tests/json_lite.hpp"

namespace vokapp_test {

namespace fs = std::filesystem;

// A fresh empty directory, removed with everything in it at the end.
struct TempDir {
    fs::path path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

struct ProgramRun {
    int exit_code = -1;
    std::string stderr_text;
    std::vector<std::uint8_t> screen;  // 4000 bytes: the screen at the end of the run
    jsonlite::Value state;             // the state at the end of the run

    std::uint8_t ch(int x, int y) const { return screen.at(((y - 1) * 80 + (x - 1)) * 2); }
    std::uint8_t attr(int x, int y) const { return screen.at(((y - 1) * 80 + (x - 1)) * 2 + 1); }
    std::string text(int x, int y, int count) const;
};

fs::path vokapp_exe();
// Runs vokapp --headless --keys=keys plus extra options in dir; dumps the final screen and
// state into dir (screen.bin, state.json) and reads them back.
// file_size_limit_bytes >= 0 caps the size of any file the program writes (RLIMIT_FSIZE):
// writes past it fail as on a full disk. Such a run writes no dumps.
ProgramRun run_vokapp(const fs::path& dir, const std::string& keys, const std::vector<std::string>& extra = {},
                      long file_size_limit_bytes = -1);

std::string slurp(const fs::path& p);
std::vector<std::uint8_t> slurp_bytes(const fs::path& p);

// The DAC entries 0..63 right after a mode 3 set: what the program must leave behind.
std::vector<std::vector<int>> mode3_palette();
std::vector<std::vector<int>> dac_of(const jsonlite::Value& state, int count);

} // namespace vokapp_test
