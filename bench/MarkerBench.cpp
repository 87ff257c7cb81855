// The profiler's marker pair and the overlay's timing pair against an empty call that is not
// inlined, timed in the same iteration. The reported time is the pair's; "ratio" is pair time over
// empty-call time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "debug/profiling/DebugTiming.h"
#include "debug/profiling/Profiler.h"

namespace {

constexpr int kBatch = 1000;

__attribute__((noinline)) void EmptyCall(uint32_t id) { benchmark::DoNotOptimize(id); }

void EmptyCalls() {
    for (int i = 0; i < kBatch; ++i) {
        EmptyCall(uint32_t(i & 7));
        EmptyCall(0);
    }
}

template <typename Pair>
void TimeAgainstEmptyCalls(benchmark::State& state, Pair pair) {
    using Clock = std::chrono::steady_clock;
    double pairSeconds = 0, emptySeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        pair();
        const auto t1 = Clock::now();
        EmptyCalls();
        const auto t2 = Clock::now();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        pairSeconds += seconds;
        emptySeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["ratio"] = emptySeconds > 0 ? pairSeconds / emptySeconds : 0;
}

// Eight builtins called in turn under one frame, as a step calls them: after the first round every
// marker finds its entry.
void BM_ProfilerMarkerPair(benchmark::State& state) {
    Profiler::Start(nullptr, 0, "bench", true);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    TimeAgainstEmptyCalls(state, [] {
        for (int i = 0; i < kBatch; ++i) {
            Profiler_BeginMarker(PROFILER_BUILTIN, uint32_t(i & 7));
            Profiler_EndMarker();
        }
    });
    Profiler::EndFrame();
    Profiler::Shutdown();
}
BENCHMARK(BM_ProfilerMarkerPair)->UseManualTime();

// Markers within one frame's 1,024; each batch is a frame of its own.
void BM_OverlayTimingPair(benchmark::State& state) {
    TimeAgainstEmptyCalls(state, [] {
        DebugTiming_BeginFrame();
        for (int i = 0; i < kBatch; ++i) {
            DebugOverlay_BeginTiming(0xFF0000FF, "Update");
            DebugOverlay_EndTiming();
        }
        DebugTiming_EndFrame();
    });
}
BENCHMARK(BM_OverlayTimingPair)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
