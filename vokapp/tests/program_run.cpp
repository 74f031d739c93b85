/*
 * Test harness that runs the real vokapp binary in a child process and collects what it leaves.
 * run_vokapp makes a side TempDir and forks; the child changes into the given directory,
 * optionally caps file size, and sends stderr to a file. It then execs vokapp with --headless and
 * the key script. The parent waits, then reads the screen dump, state JSON and stderr back into a
 * ProgramRun. mode3_palette and dac_of turn a reset machine and a state dump into lists of RGB
 * triples that tests compare directly.
 */
#include "vokapp/tests/program_run.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/machine.hpp"

namespace vokapp_test {

// mkdtemp fills in the XXXXXX in place, so pattern then holds the name of the created directory. A
// failure throws rather than leaving path empty.
TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vokapp_test_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

// The error_code overload keeps the destructor from throwing if removal fails.
TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// Reads count cells along row y from column x, both 1-based. ch uses screen.at, so reading past
// the 4000 bytes throws.
std::string ProgramRun::text(int x, int y, int count) const {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(ch(x + i, y));
    return s;
}

// The binary is expected at $VOK_BUILD_DIR/vokapp/vokapp. A run without that variable throws
// before forking.
fs::path vokapp_exe() {
    const char* dir = std::getenv("VOK_BUILD_DIR");
    if (dir == nullptr) throw std::runtime_error("VOK_BUILD_DIR is not set");
    return fs::path(dir) / "vokapp" / "vokapp";
}

// If the file is missing, nothing is copied and the result is empty. This is how a run that wrote
// no screen dump yields an empty screen.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::uint8_t> slurp_bytes(const fs::path& p) {
    const std::string s = slurp(p);
    return {s.begin(), s.end()};
}

ProgramRun run_vokapp(const fs::path& dir, const std::string& keys, const std::vector<std::string>& extra,
                      long file_size_limit_bytes) {
    const fs::path exe = vokapp_exe();
    // The dumps and standard error go beside the working directory, which may be read-only.
    const TempDir side;
    const fs::path screen = side.path / "screen.bin";
    const fs::path state = side.path / "state.json";
    const fs::path err = side.path / "stderr.txt";
    std::vector<std::string> args = {exe.string(), "--headless", "--keys=" + keys};
    // The dumps would fall under a file size limit too; such runs go without them.
    if (file_size_limit_bytes < 0) {
        args.push_back("--dump-screen=" + screen.string());
        args.push_back("--dump-state=" + state.string());
    }
    args.insert(args.end(), extra.begin(), extra.end());

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Setup failures in the child exit with 126 and a failed execv with 127. The parent sees
        // these as ordinary exit codes.
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        if (file_size_limit_bytes >= 0) {
            // The program ignores SIGXFSZ itself: a write past the limit fails with EFBIG.
            std::signal(SIGXFSZ, SIG_DFL);
            // Soft and hard limits are set to the same value, so the program cannot raise its own
            // limit.
            const rlimit lim{static_cast<rlim_t>(file_size_limit_bytes), static_cast<rlim_t>(file_size_limit_bytes)};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(126);
        }
        // Redirecting stderr before execv lets the exec'd program's messages land in stderr.txt.
        if (!std::freopen(err.c_str(), "w", stderr)) ::_exit(126);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProgramRun r;
    // A child killed by a signal reports -1 instead of an exit status.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.stderr_text = slurp(err);
    r.screen = slurp_bytes(screen);
    // State is parsed only when the dump exists; runs with a file size limit write none.
    if (fs::exists(state)) r.state = jsonlite::parse(slurp(state));
    return r;
}

// A fresh pc::Machine after reset() holds the mode 3 DAC. Entries 0..63 are read out as {r, g, b}.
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

// Reads the first count entries of the state's "dac" array as {r, g, b} triples, in the same shape
// as mode3_palette.
std::vector<std::vector<int>> dac_of(const jsonlite::Value& state, int count) {
    std::vector<std::vector<int>> out;
    for (int i = 0; i < count; ++i) {
        const auto& e = state["dac"][i];
        out.push_back({e[0].as_int(), e[1].as_int(), e[2].as_int()});
    }
    return out;
}

} // namespace vokapp_test
