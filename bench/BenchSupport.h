#pragma once

#include "runtime/MemoryManager.h"

#include <chrono>
#include <cstdint>
#include <utility>

// Blocks the memory manager holds right now: pool elements in use plus heap blocks. Taken before
// and after a measured loop, it shows whether the loop allocated.
inline int64_t Bench_LiveBlocks() {
    int64_t live = MemoryManager_GetCounters().heapBlocks;
    MemoryManagerPoolInfo info;
    for (int i = 0; i < kMemoryManagerPoolCount; ++i)
        if (MemoryManager_GetPoolInfo(i, &info)) live += info.elementsInUse;
    return live;
}

// Mean time of one `operation(args...)` over `runs` calls, for ratios against a baseline timed the
// same way in the same run.
template <class Operation, class... Args>
double Bench_NanosecondsPerRun(int64_t runs, Operation&& operation, Args&&... args) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < runs; ++i) operation(args...);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / double(runs);
}
