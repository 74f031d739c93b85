/*
 * Starts a built program headless in a child process and collects what the run left behind. The
 * arguments point the program's screen and state dumps and its standard error at a fresh temporary
 * side directory. run_headless then waits for the child and reads the exit status, stderr text,
 * screen bytes and parsed state from there. All of this happens before returning, because the side
 * directory is removed when the function ends. PATH lookup, argument building and file opening all
 * run before the fork, so the child only redirects, changes directory, sets the file size cap and
 * execs.
 */
#include "testsupport/headless_run.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "testsupport/files.hpp"
#include "testsupport/temp_dir.hpp"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// The file a command name runs, looked up in PATH before the fork: the child only execs.
std::string find_command(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // Using <= lets a trailing colon give an empty last entry. For "/usr/bin:" the entries are
    // "/usr/bin" and "". An empty entry makes the bare relative name, which access tests against
    // the current directory.
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    throw std::runtime_error(name + ": not found in PATH");
}

int open_or_throw(const fs::path& p, int flags) {
    const int fd = ::open(p.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), p.string());
    return fd;
}

} // namespace

fs::path build_dir() {
    if (const char* dir = std::getenv("VOK_BUILD_DIR")) return dir;
    return VOK_BUILD_DIR_FALLBACK;
}

fs::path program(const std::string& name) { return build_dir() / name / name; }

RunResult run_headless(const HeadlessRun& run) {
    const TempDir side;
    const fs::path screen = side / "screen.bin";
    const fs::path state = side / "state.json";
    const fs::path err = side / "stderr.txt";

    std::vector<std::string> args = run.prefix;
    args.push_back(run.exe.string());
    args.push_back("--headless");
    if (run.keys) args.push_back("--keys=" + *run.keys);
    // Under a size cap no dump paths are passed, so the screen comes back empty and the state
    // null.
    if (!run.file_size_limit) {
        args.push_back("--dump-screen=" + screen.string());
        args.push_back("--dump-state=" + state.string());
    }
    args.insert(args.end(), run.args.begin(), run.args.end());
    // Only the first argument, either the prefix command or the program itself, is looked up. args
    // is not changed after this point, so the char pointers taken into it stay valid through
    // execv.
    const std::string file = find_command(args.front());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Everything that may fail or allocate happens before the fork.
    const int err_fd = open_or_throw(err, O_WRONLY | O_CREAT | O_TRUNC);
    // A failed /dev/null open is tolerated; the child then keeps the parent's standard input.
    const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const rlim_t cap = run.file_size_limit ? static_cast<rlim_t>(*run.file_size_limit) : RLIM_INFINITY;
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (null_fd >= 0) ::dup2(null_fd, STDIN_FILENO);
        // Exit code 126 marks a failed redirection, chdir or limit in the child, and 127 a failed
        // exec.
        if (::dup2(err_fd, STDERR_FILENO) < 0 || ::chdir(run.dir.c_str()) != 0) ::_exit(126);
        if (run.file_size_limit) {
            // An ignored SIGXFSZ would be inherited through exec: the program must do that itself.
            ::signal(SIGXFSZ, SIG_DFL);
            const rlimit lim{cap, cap};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(126);
        }
        ::execv(file.c_str(), argv.data());
        ::_exit(127);
    }
    // errno is saved at once because the closes below may overwrite it. It only means something
    // when pid < 0.
    const int fork_errno = errno;
    ::close(err_fd);
    if (null_fd >= 0) ::close(null_fd);
    if (pid < 0) throw std::system_error(fork_errno, std::generic_category(), "fork");

    int status = 0;
    // Waiting is retried on EINTR so that a signal to the test process does not lose the child's
    // status.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
    RunResult r;
    // exit_code stays -1 and signal stays 0 unless the matching WIF test holds.
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.stderr_text = read_file(err);
    r.screen = read_bytes(screen);
    // The state is read only when the dump file exists. A dump that exists but is empty throws
    // from read_state.
    if (fs::exists(state)) r.state = read_state(state);
    return r;
}

jsonlite::Value read_state(const fs::path& p) {
    const std::string text = read_file(p);
    if (text.empty()) throw std::runtime_error(p.string() + ": no state dump");
    return jsonlite::parse(text);
}

} // namespace testsupport
