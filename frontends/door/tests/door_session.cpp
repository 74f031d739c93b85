/*
 * call() forks vokapp in dir and plays the caller from the parent: each step first reads for its
 * wait through pass(), then writes its bytes. pass() reads with read_some() and answers the door's
 * bright-background query once if the call asks for it. After the steps and an optional hang-up,
 * it reads until the door closes or the timeout, reaps the child, and strips telnet commands from
 * socket output with without_telnet(). The stderr file and drop file are removed before it
 * returns.
 */
#include "frontends/door/tests/door_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

#include "testsupport/files.hpp"
#include "testsupport/headless_run.hpp"

namespace frontends::door::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Reads what is there within ms; false at the end of the connection.
bool read_some(int fd, std::string& into, int ms) {
    pollfd p{fd, POLLIN, 0};
    // A timeout or poll error counts as still open with nothing read.
    if (::poll(&p, 1, ms) <= 0) return true;
    char buf[8192];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A zero or failed read ends the connection.
    if (n <= 0) return false;
    into.append(buf, static_cast<std::size_t>(n));
    return true;
}

} // namespace

// IAC IAC becomes one FFh byte; IAC with WILL, WONT, DO or DONT (FBh-FEh) is three bytes and any
// other IAC command two, e.g. "\xff\xfb\x01" goes to commands whole.
std::string without_telnet(const std::string& s, std::string* commands) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) != 0xFF) {
            out += s[i];
            continue;
        }
        if (i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xFF) {
            out += s[i];
            ++i;
            continue;
        }
        // An IAC at the very end is taken as a command; substr clips it to what is there.
        const std::size_t len = i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 251 ? 3 : 2;
        if (commands) *commands += s.substr(i, len);
        i += len - 1;
    }
    return out;
}

Session call(const std::filesystem::path& dir, const Call& c) {
    const std::string exe = testsupport::program("vokapp").string();
    const std::string err_path = (dir / ".stderr").string();
    std::vector<std::string> args{exe, "--frontend=door"};
    int caller = -1, door_fd = -1;
    if (c.link == Link::Socket) {
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) throw std::runtime_error("socketpair");
        caller = sv[0];
        door_fd = sv[1];
        ::fcntl(caller, F_SETFD, FD_CLOEXEC);
        std::ofstream(dir / "DOOR32.SYS") << "2\r\n" << door_fd
                                          << "\r\n38400\r\nTest Board 1.0\r\n1\r\nAnn Smith\r\nnight owl\r\n"
                                             "30\r\n60\r\n1\r\n1\r\n";
        args.push_back("--dropfile=DOOR32.SYS");
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t pid;
    if (c.link == Link::Pty) {
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        // The pseudo-terminal of 80x25 becomes the child's standard input and output.
        pid = ::forkpty(&caller, nullptr, nullptr, &ws);
    } else {
        pid = ::fork();
    }
    if (pid == 0) {
        if (c.link == Link::Socket) {
            // A socket door gets /dev/null for input and output, so all it says to the caller goes
            // through the socket.
            const int null_fd = ::open("/dev/null", O_RDWR);
            ::dup2(null_fd, STDIN_FILENO);
            ::dup2(null_fd, STDOUT_FILENO);
        }
        // 126 and 127 mark a failure before the program runs, apart from its own exit codes.
        if (::dup2(err_fd, STDERR_FILENO) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(err_fd);
    // The parent drops its copy of the door's end, so the door closing it is seen as the end of
    // the connection.
    if (door_fd >= 0) ::close(door_fd);
    if (pid < 0) throw std::runtime_error("fork");

    Session s;
    std::string raw;
    bool open = true;
    bool answered = false;
    const auto deadline = Clock::now() + std::chrono::seconds(c.timeout_s);
    const auto pass = [&](int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        do {
            // Once the end is seen, open stays false and nothing more is read.
            open = open && read_some(caller, raw, 5);
            // The client's answer to the door's query, as a code page 437 terminal gives it.
            if (c.answer_bright && !answered && raw.find("\x1b[<c") != std::string::npos) {
                // The query is answered the first time it appears anywhere in what was read, and
                // never again.
                answered = true;
                const std::string answer = "\x1b[<0;1;2;3c";
                (void)!::write(caller, answer.data(), answer.size());
            }
        } while (open && Clock::now() < until);
    };
    for (const CallerStep& step : c.steps) {
        pass(step.wait_ms);
        if (!step.bytes.empty()) (void)!::write(caller, step.bytes.data(), step.bytes.size());
    }
    // Closing the caller's end is the hang-up: end of stream on a socket, a hung-up terminal on a
    // pty.
    if (c.hang_up_after_steps) {
        pass(c.hang_up_wait_ms);
        ::close(caller);
        caller = -1;
    }
    while (caller >= 0 && open && Clock::now() < deadline) pass(50);
    // Only a run past the deadline is killed; otherwise the door has closed the connection and is
    // waited for.
    if (Clock::now() >= deadline) ::kill(pid, SIGKILL);
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // Draining stops at the end of the stream or at 64 MiB.
    if (caller >= 0) {
        // A pty's last bytes may still be in it after the program ended.
        while (read_some(caller, raw, 50) && raw.size() < (64u << 20)) {}
        ::close(caller);
    }
    if (WIFEXITED(status)) s.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) s.signal = WTERMSIG(status);
    s.telnet.clear();
    // Only the socket carries telnet; pty output is kept as it came.
    s.received = c.link == Link::Socket ? without_telnet(raw, &s.telnet) : raw;
    s.stderr_text = testsupport::read_file(err_path);
    std::filesystem::remove(err_path);
    std::filesystem::remove(dir / "DOOR32.SYS");
    return s;
}

} // namespace frontends::door::testing
