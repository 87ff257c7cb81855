// The buffer copy engine against a plain memcpy of the same bytes, measured in the same run: a
// copy should cost a few block copies, one per wrap of either side, and nothing per byte.
#include "data/buffers/BufferCopy.h"
#include "data/buffers/Buffer_Standard.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr int kBytes = 1 << 16;

template <class Copy>
double Nanoseconds(Copy copy, int runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) copy();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// Copies kBytes into a buffer of the type at the offset; a wrap buffer starting in its middle
// splits the copy in two.
void Measure(benchmark::State& state, int type, int destinationOffset) {
    const std::vector<uint8_t> source(kBytes, 7);
    std::vector<uint8_t> plain(kBytes);
    Buffer_Standard buffer(kBytes, type, 1);
    auto copy = [&] {
        Buffer_CopyMemory(&buffer, source.data(), kBytes, 0, -1, destinationOffset, false, type == buffer_wrap, false);
        benchmark::DoNotOptimize(buffer.data);
        benchmark::ClobberMemory();
    };
    for (auto _ : state) copy();
    constexpr int runs = 2000;
    const double measured = Nanoseconds(copy, runs);
    const double baseline = Nanoseconds(
        [&] {
            std::memcpy(plain.data(), source.data(), kBytes);
            benchmark::DoNotOptimize(plain.data());
            benchmark::ClobberMemory();
        },
        runs);
    state.counters["ratio_to_memcpy"] = measured / baseline;
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_CopyIntoFixed(benchmark::State& state) { Measure(state, buffer_fixed, 0); }
BENCHMARK(BM_CopyIntoFixed);

void BM_CopyAcrossTheWrap(benchmark::State& state) { Measure(state, buffer_wrap, kBytes / 2); }
BENCHMARK(BM_CopyAcrossTheWrap);

}  // namespace

BENCHMARK_MAIN();
