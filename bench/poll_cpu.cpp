// CPU used by programs that wait in a poll loop while the clock runs in real time.
// Usage: poll_cpu [seconds]   (default 10). Prints the share of one core for each loop.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "pc/machine.hpp"

namespace {

// Ties virtual time to the wall clock with absolute deadlines, as the runner does for the
// window and terminal front ends (steps under 1 ms run ahead and are caught up later).
struct RealTimeHost : pc::Host {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    void pass_time(pc::Machine& m, std::int64_t until_ns) override {
        if (until_ns - m.now_ns() < 1'000'000) return;
        std::this_thread::sleep_until(start + std::chrono::nanoseconds(until_ns));
    }
    void frame(pc::Machine&) override {}
};

// Time on a CPU, in seconds. /proc/self/schedstat counts it in nanoseconds; rusage is
// sampled at the scheduler tick and overstates a process that wakes often.
double cpu_seconds() {
    if (std::FILE* f = std::fopen("/proc/self/schedstat", "r")) {
        unsigned long long ns = 0;
        const int got = std::fscanf(f, "%llu", &ns);
        std::fclose(f);
        if (got == 1) return static_cast<double>(ns) / 1e9;
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

template <typename Loop>
void measure(const char* name, double seconds, Loop loop) {
    pc::Machine m;
    pc::Machine::Binding bind(m);
    RealTimeHost host;
    m.set_host(&host);
    const double cpu0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    while (static_cast<double>(m.now_ns()) < seconds * 1e9) loop();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpu_seconds() - cpu0;
    std::printf("%-28s wall %.2f s  cpu %.3f s  = %.2f%% of a core\n", name, wall, cpu, 100.0 * cpu / wall);
    m.set_host(nullptr);
}

} // namespace

// What the host itself charges for waking 70 times a second, without any machine: the floor
// under both figures above.
void baseline(double seconds) {
    const double cpu0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (std::int64_t k = 1; static_cast<double>(pc::frame_start_ns(k)) < seconds * 1e9; ++k)
        std::this_thread::sleep_until(t0 + std::chrono::nanoseconds(pc::frame_start_ns(k)));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%-28s wall %.2f s  cpu %.3f s  = %.2f%% of a core\n", "bare 70 Hz sleep (floor)", wall,
                cpu_seconds() - cpu0, 100.0 * (cpu_seconds() - cpu0) / wall);
}

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    baseline(seconds);
    measure("retrace poll (3DAh)", seconds, [] {
        while (pc::inp(0x3DA) & 8) {}
        while (!(pc::inp(0x3DA) & 8)) {}
    });
    measure("keyboard poll (int 16h 01h)", seconds, [] {
        pc::Regs r;
        r.ax = 0x0100;
        pc::int16(r);
    });
    return 0;
}
