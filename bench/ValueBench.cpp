// Copy and release of values, against a plain 16-byte copy measured in the same run.
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Value.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Each operation copies `source` into `copy`; the clobber makes every run reload the source, so
// that the kind test is not folded away. Lambdas, so that every loop inlines its operation.
constexpr auto CopyBytes = [](RValue& copy, const RValue& source) {
    std::memcpy(&copy, &source, sizeof(RValue));
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
};

constexpr auto CopyAndRelease = [](RValue& copy, const RValue& source) {
    Value_InitCopy(&copy, &source);
    benchmark::DoNotOptimize(copy);
    Value_Destroy(&copy);
    benchmark::ClobberMemory();
};

// Blocks allocated by holding many copies of `source` at once: a copy that allocated would show
// here even if its release gave the block straight back.
int64_t BlocksAllocatedByCopies(const RValue& source) {
    constexpr int kCopies = 1024;
    static RValue copies[kCopies];
    const int64_t before = Bench_LiveBlocks();
    for (RValue& copy : copies) Value_InitCopy(&copy, &source);
    const int64_t during = Bench_LiveBlocks();
    for (RValue& copy : copies) Value_Destroy(&copy);
    return during - before;
}

// Runs the operation under the benchmark's timer, then times it and the plain copy over the same
// number of runs for the ratio.
template <class Operation>
void Measure(benchmark::State& state, Operation operation, const RValue& source) {
    RValue copy;
    const int64_t allocated = BlocksAllocatedByCopies(source);
    state.counters["blocks_allocated"] = static_cast<double>(allocated);
    if (allocated != 0) state.SkipWithError("copying a value allocated memory");
    const int64_t before = Bench_LiveBlocks();
    for (auto _ : state) operation(copy, source);
    if (Bench_LiveBlocks() != before) state.SkipWithError("copy and release left blocks behind");
    Bench_RatioCounter(state, "ratio_to_memcpy16", int64_t{1} << 24, operation, CopyBytes, copy, source);
}

void BM_PlainCopy16(benchmark::State& state) {
    RValue source;
    Value_InitReal(&source, 1.5);
    Measure(state, CopyBytes, source);
}
BENCHMARK(BM_PlainCopy16);

void BM_CopyReleaseNumber(benchmark::State& state) {
    RValue source;
    Value_InitReal(&source, 1.5);
    Measure(state, CopyAndRelease, source);
}
BENCHMARK(BM_CopyReleaseNumber);

void BM_CopyReleaseString(benchmark::State& state) {
    RValue source;
    Value_InitString(&source, "a string value");
    Measure(state, CopyAndRelease, source);
    Value_Destroy(&source);
}
BENCHMARK(BM_CopyReleaseString);

}  // namespace

BENCHMARK_MAIN();
