// Runs a program in a pseudo-terminal of a given size, types bytes at given times and
// counts what the program writes to the terminal, in time windows.
//
//   ptycount [--size=COLSxROWS] [--at=MS:BYTES]... [--mark=MS]... [--end=MS]
//            [--read-rate=BYTES_PER_S] -- program args...
//
// --read-rate makes a slow terminal: the output is taken no faster than that.
// BYTES may use \e \r \t \n \\ and \xHH. --end sends SIGTERM at that time. The report on
// standard output has one line per window: "window START_MS END_MS BYTES", then
// "exit CODE" (or "signal N").
#include <pty.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Typing {
    long at_ms;
    std::string bytes;
};

std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        if (c == 'e') out += '\x1b';
        else if (c == 'r') out += '\r';
        else if (c == 't') out += '\t';
        else if (c == 'n') out += '\n';
        else if (c == 'x' && i + 2 < s.size() + 1) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else out += c;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    int cols = 80, rows = 25;
    std::vector<Typing> typing;
    std::vector<long> marks;
    long end_ms = -1;
    long long read_rate = 0;
    int first = argc;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            first = i + 1;
            break;
        }
        if (a.rfind("--size=", 0) == 0) std::sscanf(a.c_str() + 7, "%dx%d", &cols, &rows);
        else if (a.rfind("--at=", 0) == 0) {
            const auto colon = a.find(':');
            typing.push_back({std::stol(a.substr(5, colon - 5)), unescape(a.substr(colon + 1))});
        } else if (a.rfind("--mark=", 0) == 0) marks.push_back(std::stol(a.substr(7)));
        else if (a.rfind("--end=", 0) == 0) end_ms = std::stol(a.substr(6));
        else if (a.rfind("--read-rate=", 0) == 0) read_rate = std::stoll(a.substr(12));
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: ptycount [--size=CxR] [--at=MS:BYTES] [--mark=MS] [--end=MS] -- program args\n");
        return 64;
    }
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return 71;
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        execvp(argv[first], argv + first);
        _exit(127);
    }
    const auto start = std::chrono::steady_clock::now();
    auto now_ms = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<long> bounds = marks;
    bounds.insert(bounds.begin(), 0);
    std::vector<long long> counts(bounds.size(), 0);
    // CPU time of the program in each window, from /proc/PID/schedstat (nanoseconds on a
    // CPU; rusage is sampled at the scheduler tick and overstates a process that wakes often).
    const std::string schedstat = "/proc/" + std::to_string(pid) + "/schedstat";
    auto cpu_ns = [&]() -> long long {
        long long ns = -1;
        if (std::FILE* f = std::fopen(schedstat.c_str(), "r")) {
            if (std::fscanf(f, "%lld", &ns) != 1) ns = -1;
            std::fclose(f);
        }
        return ns;
    };
    std::vector<long long> cpu_at(bounds.size() + 1, -1);
    cpu_at[0] = 0;
    std::size_t cpu_window = 0;
    std::size_t next_typing = 0;
    bool terminated = false;
    char buf[65536];
    for (;;) {
        const long t = now_ms();
        while (cpu_window + 1 < bounds.size() && bounds[cpu_window + 1] <= t) cpu_at[++cpu_window] = cpu_ns();
        if (const long long c = cpu_ns(); c >= 0) cpu_at[bounds.size()] = c;
        while (next_typing < typing.size() && typing[next_typing].at_ms <= t) {
            const std::string& b = typing[next_typing++].bytes;
            if (write(master, b.data(), b.size()) < 0) break;
        }
        if (end_ms >= 0 && t >= end_ms && !terminated) {
            kill(pid, SIGTERM);
            terminated = true;
        }
        std::size_t allowed = sizeof buf;
        if (read_rate > 0) {
            long long total = 0;
            for (long long c : counts) total += c;
            const long long budget = read_rate * t / 1000 - total;
            allowed = static_cast<std::size_t>(std::max(0LL, std::min<long long>(budget, sizeof buf)));
            if (allowed == 0) {
                usleep(2000);
                continue;
            }
        }
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 5) < 0) continue;
        if (p.revents & POLLIN) {
            const ssize_t n = read(master, buf, allowed);
            if (n <= 0) break;
            std::size_t w = 0;
            while (w + 1 < bounds.size() && bounds[w + 1] <= t) ++w;
            counts[w] += n;
        } else if (p.revents & (POLLHUP | POLLERR)) {
            break;
        }
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const long total_ms = now_ms();
    for (std::size_t w = 0; w < bounds.size(); ++w) {
        const long end = w + 1 < bounds.size() ? bounds[w + 1] : total_ms;
        std::printf("window %ld %ld %lld\n", bounds[w], end, counts[w]);
        if (cpu_at[w] >= 0 && cpu_at[w + 1] >= 0)
            std::printf("cpu_window %ld %ld %.2f\n", bounds[w], end, static_cast<double>(cpu_at[w + 1] - cpu_at[w]) / 1e6);
    }
    const long cpu_us = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000L + usage.ru_utime.tv_usec +
                        usage.ru_stime.tv_usec;
    std::printf("cpu_ms %ld\n", cpu_us / 1000);
    if (WIFEXITED(status)) std::printf("exit %d\n", WEXITSTATUS(status));
    else if (WIFSIGNALED(status)) std::printf("signal %d\n", WTERMSIG(status));
    return 0;
}
