// The direction search as one arrow key runs it, and the snapshot the activation takes.
#include <benchmark/benchmark.h>

#include <random>

#include "model/TBXWindowArray.h"
#include "sim/MemoryPreferences.h"
#include "sim/SimDesktop.h"

namespace {

using namespace kivrel;

/// A desktop of n windows on two screens: scattered at random (a fixed seed), or one
/// long chain in which each window overlaps the next, the worst case for the pile.
struct Desktop {
    SimDesktop desktop;
    MemoryPreferences settings;
    TBXWindowArray windows{{desktop, desktop, settings}};

    Desktop(int n, bool chain) {
        desktop.setScreens({{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}});
        std::mt19937 random(42);
        std::uniform_real_distribution<float> x(0, 3400), y(0, 800), w(200, 900), h(150, 700);
        for (int i = 0; i < n; ++i) {
            WindowInfo info;
            info.number = static_cast<std::uint32_t>(i + 1);
            info.ownerPID = 100 + i % 20;
            info.ownerName = "App " + std::to_string(i % 20);
            info.title = "Document " + std::to_string(i);
            info.bounds =
                chain ? Rect{static_cast<float>(i) * 3.0f, static_cast<float>(i % 200), 400, 300}
                      : Rect{x(random), y(random), w(random), h(random)};
            desktop.addWindowAtBack(info);
        }
        windows.setAllowedWindowTypes(21);
        windows.getWindows();
        windows.forwardOverlapping(1, kSideRight);  // writes the default settings back
        windows.forwardOverlapping(1, kSideRight);
    }
};

void BM_WindowOverlapping(benchmark::State& state, bool chain) {
    Desktop d(static_cast<int>(state.range(0)), chain);
    const std::uint32_t selected = d.windows.windowIDAtIndex(d.windows.count() / 2);
    std::int32_t side = kSideUp;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.windows.windowOverlapping(selected, side));
        side = side % 4 + 1;
    }
}
BENCHMARK_CAPTURE(BM_WindowOverlapping, scattered, false)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowOverlapping, chain, true)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

void BM_Snapshot(benchmark::State& state) {
    Desktop d(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        d.windows.getWindows();
        benchmark::DoNotOptimize(d.windows.count());
    }
}
BENCHMARK(BM_Snapshot)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
