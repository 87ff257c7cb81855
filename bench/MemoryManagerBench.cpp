// Pool allocation and free against the C heap's malloc and free, measured side by side in the same
// run: each iteration allocates a batch of blocks of one size and frees them again, once through
// the memory manager and once through malloc/free. The counter "vs_malloc" is the manager's time
// over malloc's (below 1: the pool is faster). With several threads every counter is the mean over
// the threads, each of which times its own batches. A further row frees every batch on another
// thread than the one that allocated it, as the collector's freeing thread does.

#include "runtime/memory/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kBatch = 64;
constexpr int kHandedBatch = 4096;

using Clock = std::chrono::steady_clock;

double NanosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

template <typename Alloc, typename Free>
double TimeBatch(void** blocks, Alloc alloc, Free free) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBatch; ++i) blocks[i] = alloc();
    benchmark::DoNotOptimize(blocks);
    benchmark::ClobberMemory();
    for (int i = 0; i < kBatch; ++i) free(blocks[i]);
    benchmark::ClobberMemory();
    return NanosecondsSince(start);
}

// Google Benchmark sums plain counters over threads; these are per-thread means.
void SetPerBlockCounters(benchmark::State& state, double managerNs, double mallocNs) {
    const double blocks = double(state.iterations()) * kBatch;
    state.counters["manager_ns"] = benchmark::Counter(managerNs / blocks, benchmark::Counter::kAvgThreads);
    state.counters["malloc_ns"] = benchmark::Counter(mallocNs / blocks, benchmark::Counter::kAvgThreads);
    state.counters["vs_malloc"] = benchmark::Counter(managerNs / mallocNs, benchmark::Counter::kAvgThreads);
}

void* ManagerAlloc(size_t size) { return MemoryManager_Alloc(size, __FILE__, __LINE__, false); }

void BM_AllocFreeVsMalloc(benchmark::State& state) {
    MemoryManager_Init();
    const auto size = static_cast<size_t>(state.range(0));
    void* blocks[kBatch];
    double managerNs = 0, mallocNs = 0;
    for (auto _ : state) {
        managerNs += TimeBatch(blocks, [size] { return ManagerAlloc(size); }, [](void* p) { MemoryManager_Free(p); });
        mallocNs += TimeBatch(blocks, [size] { return std::malloc(size); }, [](void* p) { std::free(p); });
    }
    SetPerBlockCounters(state, managerNs, mallocNs);
}

// Pool sizes (8, 64, 512, 16384) and a heap block (4096) for comparison.
BENCHMARK(BM_AllocFreeVsMalloc)->Arg(8)->Arg(64)->Arg(512)->Arg(16384)->Arg(4096);
BENCHMARK(BM_AllocFreeVsMalloc)->Arg(64)->Threads(4)->UseRealTime();

// A thread that frees the batches handed to it, in the order they came. The hand-over holds at
// most a few batches, so that the allocating side cannot run far ahead of the freeing one; batches
// are large, so that waking the thread costs little beside the frees.
class FreeingThread {
public:
    explicit FreeingThread(void (*free)(void*)) : free_(free), thread_([this] { Run(); }) {}
    ~FreeingThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void Hand(const std::vector<void*>& batch) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return batches_.size() < kMaxQueued; });
        batches_.push_back(batch);
        changed_.notify_all();
    }

    // Returns once every batch handed over has been freed.
    void Drain() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return batches_.empty() && !freeing_; });
    }

private:
    static constexpr size_t kMaxQueued = 4;

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || !batches_.empty(); });
            if (batches_.empty()) return;
            std::vector<void*> batch = std::move(batches_.front());
            batches_.pop_front();
            freeing_ = true;
            lock.unlock();
            changed_.notify_all();
            for (void* p : batch) free_(p);
            lock.lock();
            freeing_ = false;
            changed_.notify_all();
        }
    }

    void (*free_)(void*);
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<void*>> batches_;
    bool freeing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// Wall time of `batches` batches allocated here and freed on the freeing thread, up to the last free.
template <typename Alloc>
double TimeCrossThread(int64_t batches, Alloc alloc, void (*free)(void*)) {
    FreeingThread freeing(free);
    std::vector<void*> batch(kHandedBatch);
    const Clock::time_point start = Clock::now();
    for (int64_t b = 0; b < batches; ++b) {
        for (void*& p : batch) p = alloc();
        benchmark::DoNotOptimize(batch.data());
        freeing.Hand(batch);
    }
    freeing.Drain();
    return NanosecondsSince(start);
}

// Blocks taken on this thread and freed on another; the counters are per block, on wall time, and
// cover the whole road from the first allocation to the last free.
void BM_FreedOnAnotherThreadVsMalloc(benchmark::State& state) {
    MemoryManager_Init();
    const auto size = static_cast<size_t>(state.range(0));
    constexpr int64_t kBatchesPerRun = 16;
    double managerNs = 0, mallocNs = 0;
    for (auto _ : state) {
        managerNs += TimeCrossThread(kBatchesPerRun, [size] { return ManagerAlloc(size); }, MemoryManager_Free);
        mallocNs += TimeCrossThread(kBatchesPerRun, [size] { return std::malloc(size); }, std::free);
    }
    const double blocks = double(state.iterations()) * kBatchesPerRun * kHandedBatch;
    state.counters["manager_ns"] = managerNs / blocks;
    state.counters["malloc_ns"] = mallocNs / blocks;
    state.counters["vs_malloc"] = managerNs / mallocNs;
}
BENCHMARK(BM_FreedOnAnotherThreadVsMalloc)->Arg(64)->Arg(512)->UseRealTime()->Unit(benchmark::kMillisecond);

// The pool path alone, for the usual time per iteration.
void BM_PoolAllocFree(benchmark::State& state) {
    MemoryManager_Init();
    const auto size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = ManagerAlloc(size);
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
