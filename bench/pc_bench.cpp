// Headless cost of the retrace clock: how fast a WaitRetrace loop runs through frames.
#include <benchmark/benchmark.h>

#include "pc/machine.hpp"

namespace {

// Bit 3 of port 3DAh is the vertical retrace flag. The first loop waits out a retrace in progress
// and the second waits for the next one, so each call ends as a retrace starts.
void wait_retrace() {
    while (pc::inp(0x3DA) & 8) {}
    while (!(pc::inp(0x3DA) & 8)) {}
}

void BM_TenThousandRetraces(benchmark::State& state) {
    pc::Machine m;
    pc::Machine::Binding bind(m);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) wait_retrace();
    }
    benchmark::DoNotOptimize(m.frames());
}
BENCHMARK(BM_TenThousandRetraces)->Unit(benchmark::kMillisecond);

// No keys are typed, so every AH = 01h call finds the buffer empty.
void BM_EmptyKeyPoll(benchmark::State& state) {
    pc::Machine m;
    pc::Machine::Binding bind(m);
    for (auto _ : state) {
        pc::Regs r;
        r.ax = 0x0100;
        pc::int16(r);
        benchmark::DoNotOptimize(r.ax);
    }
}
BENCHMARK(BM_EmptyKeyPoll);

} // namespace

BENCHMARK_MAIN();
