#include "vokapp/tests/program_run.hpp"

#include "pc/machine.hpp"

namespace vokapp_test {

std::string ProgramRun::text(int x, int y, int count) const {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(ch(x + i, y));
    return s;
}

ProgramRun run_vokapp(const fs::path& dir, const std::string& keys, const std::vector<std::string>& extra,
                      long file_size_limit_bytes) {
    testsupport::HeadlessRun run{.exe = testsupport::program("vokapp"), .dir = dir, .args = extra, .keys = keys};
    if (file_size_limit_bytes >= 0) run.file_size_limit = file_size_limit_bytes;
    return {testsupport::run_headless(run)};
}

std::vector<std::vector<int>> mode3_palette() {
    pc::Machine m;
    m.reset();
    std::vector<std::vector<int>> out;
    for (int i = 0; i < 64; ++i) {
        const pc::Rgb6 e = m.dac().entries[i];
        out.push_back({e.r, e.g, e.b});
    }
    return out;
}

std::vector<std::vector<int>> dac_of(const jsonlite::Value& state, int count) {
    std::vector<std::vector<int>> out;
    for (int i = 0; i < count; ++i) {
        const auto& e = state["dac"][i];
        out.push_back({e[0].as_int(), e[1].as_int(), e[2].as_int()});
    }
    return out;
}

} // namespace vokapp_test
