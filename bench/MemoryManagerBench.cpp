// Pool allocation and free against the C heap's malloc and free, measured side by side in the same
// run: each iteration allocates a batch of blocks of one size and frees them again, once through
// the memory manager and once through malloc/free. The counter "vs_malloc" is the manager's time
// over malloc's (below 1: the pool is faster).

#include "runtime/memory/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int kBatch = 64;

using Clock = std::chrono::steady_clock;

template <typename Alloc, typename Free>
double TimeBatch(void** blocks, Alloc alloc, Free free) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBatch; ++i) blocks[i] = alloc();
    benchmark::DoNotOptimize(blocks);
    benchmark::ClobberMemory();
    for (int i = 0; i < kBatch; ++i) free(blocks[i]);
    benchmark::ClobberMemory();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

void BM_AllocFreeVsMalloc(benchmark::State& state) {
    MemoryManager_Init();
    const auto size = static_cast<size_t>(state.range(0));
    void* blocks[kBatch];
    double managerNs = 0, mallocNs = 0;
    for (auto _ : state) {
        managerNs += TimeBatch(
            blocks, [size] { return MemoryManager_Alloc(size, __FILE__, __LINE__, false); },
            [](void* p) { MemoryManager_Free(p); });
        mallocNs += TimeBatch(
            blocks, [size] { return std::malloc(size); }, [](void* p) { std::free(p); });
    }
    const double pairs = double(state.iterations()) * kBatch;
    state.counters["manager_ns"] = benchmark::Counter(managerNs / pairs);
    state.counters["malloc_ns"] = benchmark::Counter(mallocNs / pairs);
    state.counters["vs_malloc"] = benchmark::Counter(managerNs / mallocNs);
}

// Pool sizes (8, 64, 512, 16384) and a heap block (4096) for comparison.
BENCHMARK(BM_AllocFreeVsMalloc)->Arg(8)->Arg(64)->Arg(512)->Arg(16384)->Arg(4096);
BENCHMARK(BM_AllocFreeVsMalloc)->Arg(64)->Threads(4)->UseRealTime();

// The pool path alone, for the usual time per iteration.
void BM_PoolAllocFree(benchmark::State& state) {
    MemoryManager_Init();
    const auto size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = MemoryManager_Alloc(size, __FILE__, __LINE__, false);
        benchmark::DoNotOptimize(p);
        MemoryManager_Free(p);
    }
}
BENCHMARK(BM_PoolAllocFree)->Arg(16)->Arg(256);

void BM_MallocFree(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocFree)->Arg(16)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
