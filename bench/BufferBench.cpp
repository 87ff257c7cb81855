// Buffer value writes against a plain byte store into an array, measured in the same run; growth
// of buffers and of inflated output.
#include "data/buffers/Buffer_Fast.h"
#include "data/buffers/Buffer_Standard.h"
#include "runtime/memory/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr int kBytes = 1 << 16;

// Fills one buffer of kBytes with buffer_u8 values through the buffer's Write.
void FillBuffer(IBuffer& buffer, const RValue& value) {
    buffer.Seek(buffer_seek_start, 0);
    for (int i = 0; i < kBytes; ++i) buffer.Write(buffer_u8, &value);
    benchmark::DoNotOptimize(buffer.data);
    benchmark::ClobberMemory();
}

// One store per byte, kept from being merged into a block fill, as the buffer does it.
void FillArray(std::vector<uint8_t>& bytes, const RValue& value) {
    for (int i = 0; i < kBytes; ++i) {
        bytes[size_t(i)] = uint8_t(value.real);
        benchmark::DoNotOptimize(bytes[size_t(i)]);
    }
    benchmark::ClobberMemory();
}

template <class Fill>
double Nanoseconds(Fill fill, int runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) fill();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// Runs the buffer fill under the benchmark's timer, then times it and the plain array fill over
// the same number of runs for the ratio.
void Measure(benchmark::State& state, IBuffer& buffer) {
    RValue value;
    Value_InitReal(&value, 7);
    std::vector<uint8_t> bytes(kBytes);
    for (auto _ : state) FillBuffer(buffer, value);
    constexpr int runs = 200;
    const double plain = Nanoseconds([&] { FillArray(bytes, value); }, runs);
    const double measured = Nanoseconds([&] { FillBuffer(buffer, value); }, runs);
    state.counters["ratio_to_array"] = measured / plain;
    state.SetItemsProcessed(state.iterations() * kBytes);
}

void BM_FastWriteU8(benchmark::State& state) {
    Buffer_Fast buffer(kBytes, buffer_fast, 1);
    Measure(state, buffer);
}
BENCHMARK(BM_FastWriteU8);

void BM_FixedWriteU8(benchmark::State& state) {
    Buffer_Standard buffer(kBytes, buffer_fixed, 1);
    Measure(state, buffer);
}
BENCHMARK(BM_FixedWriteU8);

// Appends to a grow buffer that starts empty: doubling keeps the cost per value flat.
void BM_GrowAppendU32(benchmark::State& state) {
    RValue value;
    Value_InitReal(&value, 7);
    const int count = int(state.range(0));
    for (auto _ : state) {
        Buffer_Standard buffer(0, buffer_grow, 4);
        for (int i = 0; i < count; ++i) buffer.Write(buffer_u32, &value);
        benchmark::DoNotOptimize(buffer.data);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GrowAppendU32)->Arg(1 << 10)->Arg(1 << 16);

// Inflates zeros compressed about a thousandfold, so the output outgrows its first block many
// times over: the time per output byte should stay flat as the size grows.
void BM_DecompressZeros(benchmark::State& state) {
    const int size = int(state.range(0));
    Buffer_Standard zeros(size, buffer_fixed, 1);
    zeros.CoverUsed(size);
    int compressedSize = 0;
    uint8_t* compressed = zeros.Compress(0, -1, &compressedSize);
    if (!compressed) {
        state.SkipWithError("compression failed");
        return;
    }
    Buffer_Standard packed(compressed, compressedSize, buffer_fixed, 1, true);
    packed.usedSize = compressedSize;
    for (auto _ : state) {
        int inflatedSize = 0;
        uint8_t* inflated = packed.Decompress(&inflatedSize);
        benchmark::DoNotOptimize(inflated);
        MemoryManager_Free(inflated);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(size));
}
BENCHMARK(BM_DecompressZeros)->Arg(1 << 20)->Arg(16 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
