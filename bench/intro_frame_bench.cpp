// One frame of the intro's work between two retraces and right after one: ScrollStep,
// CycleStep, the window copy and the range write, at the built-in image's geometry.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/machine.hpp"
#include "vgaintro/data/builtin.hpp"
#include "vgaintro/data/layout.hpp"
#include "vgaintro/engine.hpp"
#include "vgaintro/image.hpp"

namespace {

namespace L = vgaintro::layout;
namespace I = vgaintro::layout::intro;
namespace P = vgaintro::layout::picture;

void SetUpShow(pc::Machine& machine, int active_ranges) {
    machine.reset();
    std::vector<std::uint8_t> intro(vgaintro::data::builtin_intro_data().begin(), vgaintro::data::builtin_intro_data().end());
    L::Ref d(intro.data());
    // The built-in geometry is 31 rows of 17-pixel glyphs at speed 3; the benchmark holds it there.
    d.set(I::ScrollHeight, std::uint16_t{31});
    d.set(I::GlyphWidth, std::uint16_t{17});
    d.set(I::ScrollSpeed, std::int16_t{3});
    d.set(I::LastRange, static_cast<std::int16_t>(active_ranges - 1));
    for (int i = 0; i < active_ranges; ++i) {  // 20 ranges of 12 colours, rotating every frame
        const auto n = static_cast<std::size_t>(i);
        const auto first = static_cast<std::uint16_t>(i * 12);
        d.set(I::RangeFirst, n, first);
        d.set(I::RangeStartByte, n, static_cast<std::uint16_t>(first * 3));
        d.set(I::RangeEndByte, n, static_cast<std::uint16_t>((first + 12) * 3));
        d.set(I::RangeBytes, n, std::uint16_t{36});
        d.set(I::RangeDelay, n, std::uint16_t{0});
    }
    // A text of characters only, so that no code changes the geometry or the ranges.
    std::uint8_t* text = d.ptr(I::ScrollText);
    for (int i = 0; i < 300; ++i) text[i] = static_cast<std::uint8_t>('A' + i % 26);
    text[300] = 231;
    vgaintro::LoadImage(vgaintro::data::builtin_font(), intro, vgaintro::data::builtin_picture());
    auto live = vgaintro::IntroData();
    std::memcpy(live.ptr(I::CurrentPalette), vgaintro::PictureBlock().ptr(P::PicturePalette), L::kPaletteBytes);
    live.set(I::ShiftCount, static_cast<std::uint8_t>(live.get(I::GlyphWidth)));
}

void BM_IntroFrame(benchmark::State& state) {
    pc::Machine machine;
    pc::Machine::Binding binding(machine);
    SetUpShow(machine, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        vgaintro::ScrollStep();
        vgaintro::CycleStep();
        vgaintro::CopyScrollWindow();
        vgaintro::WriteRanges();
        benchmark::DoNotOptimize(machine.graphics_memory()[0]);
    }
    state.SetLabel(std::to_string(state.range(0)) + " active ranges");
}
BENCHMARK(BM_IntroFrame)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
