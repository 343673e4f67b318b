// The agent's logic on the simulated desktop: a modifier change that changes nothing,
// an arrow key during a selection, and an activation, with 50 windows.
#include <benchmark/benchmark.h>

#include <random>

#include "base/ModifierMask.h"
#include "base/VirtualKeyCode.h"
#include "sim/SimulatedSession.h"

namespace {

using namespace kivrel;

constexpr std::uint32_t kControl = kEventFlagControl, kOption = kEventFlagAlternate,
                        kShift = kEventFlagShift;

// The fixed seed gives every benchmark the same layout. With 50 windows the 12 process ids run
// from 100 to 111: the first two own five windows each, the other ten own four. The agent starts
// only once the windows are in place.
void fill(SimulatedSession& s, int windows) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, 1100), y(0, 600), w(200, 700), h(150, 500);
    for (int i = 0; i < windows; ++i)
        s.addWindow(static_cast<std::uint32_t>(i + 1), 100 + i % 12,
                    "App " + std::to_string(i % 12), "Document " + std::to_string(i),
                    {x(random), y(random), w(random), h(random)});
    s.startAgent();
}

void BM_ModifierChangeWithoutEffect(benchmark::State& state) {
    SimulatedSession s;
    fill(s, 50);
    for (auto _ : state) {
        s.keyboard.setModifiers(kShift);  // neither completes nor breaks the match
        s.keyboard.setModifiers(0);
    }
    // An iteration makes two modifier changes, so the rate is reported per change.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ModifierChangeWithoutEffect)->Unit(benchmark::kMicrosecond);

void BM_ArrowKeyPress(benchmark::State& state) {
    SimulatedSession s;
    fill(s, 50);
    // The selection is opened before the timed loop and stays open, because the modifiers are not
    // released between presses.
    s.keyboard.setModifiers(kControl);
    s.keyboard.setModifiers(kControl | kOption);
    // Right, down, left and up in turn, so that presses do not keep pushing in one direction.
    const std::uint16_t keys[] = {vk::RightArrow, vk::DownArrow, vk::LeftArrow, vk::UpArrow};
    std::size_t i = 0;
    for (auto _ : state) s.keyboard.keyDown(keys[i++ % 4]);
}
BENCHMARK(BM_ArrowKeyPress)->Unit(benchmark::kMicrosecond);

void BM_Activation(benchmark::State& state) {
    SimulatedSession s;
    fill(s, 50);
    s.keyboard.setModifiers(kControl);
    for (auto _ : state) {
        s.keyboard.setModifiers(kControl | kOption);  // activates
        // Going back to Control alone re-arms the next activation; pausing keeps that out of the
        // measured time.
        state.PauseTiming();
        s.keyboard.setModifiers(kControl);  // deactivates, with a snap
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Activation)->Unit(benchmark::kMicrosecond);

}  // namespace
