// Loading a desktop document into the simulated desktop (kivrel-navigate, kivrel-sim):
// linear in the number of windows.
#include <benchmark/benchmark.h>

#include <string>

#include "apps/navigate/DesktopDocument.h"
#include "sim/MemoryPreferences.h"
#include "sim/SimDesktop.h"

namespace {

using namespace kivrel;

// Window numbers start at 1 and process ids cycle through 100 to 149. Positions wrap around: i =
// 1600 gives the bounds [100,0,300,200].
std::string document(int windows) {
    std::string json = R"({"screens":[[0,0,1920,1080]],"windows":[)";
    for (int i = 0; i < windows; ++i) {
        if (i) json += ',';
        json += R"({"number":)" + std::to_string(i + 1) + R"(,"pid":)" +
                std::to_string(100 + i % 50) + R"(,"owner":"App","title":"W )" + std::to_string(i) +
                R"(","bounds":[)" + std::to_string(i % 1500) + "," + std::to_string(i % 800) +
                ",300,200]}";
    }
    return json + "]}";
}

void BM_LoadDesktop(benchmark::State& state) {
    // Built once per size, outside the loop, so that string building is not measured.
    const std::string json = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new desktop for each pass keeps windows from piling up across iterations; its
        // construction and destruction are timed too.
        SimDesktop desktop;
        MemoryPreferences settings;
        const Status status = DesktopDocument::load(json, desktop, settings);
        if (!status) state.SkipWithError(status.message().c_str());
        benchmark::DoNotOptimize(desktop);
    }
    // Complexity() fits its curve against this count.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadDesktop)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
