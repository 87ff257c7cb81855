#pragma once

#include "runtime/memory/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// Times `operation(args...)` and its baseline over the same `runs` calls, the baseline first, and
// sets the counter `name` to the operation's time over the baseline's.
template <class Operation, class Baseline, class... Args>
void Bench_RatioCounter(benchmark::State& state, const char* name, int64_t runs, Operation&& operation,
                        Baseline&& baseline, Args&&... args) {
    const double plain = Bench_NanosecondsPerRun(runs, baseline, args...);
    const double measured = Bench_NanosecondsPerRun(runs, operation, args...);
    state.counters[name] = measured / plain;
}

// Runs `operation(args...)` under the benchmark's timer and sets the counter "blocks_allocated" to
// the blocks the loop left held; a loop that left any fails the run with `message`.
template <class Operation, class... Args>
void Bench_TimeWithoutAllocating(benchmark::State& state, const char* message, Operation&& operation,
                                 Args&&... args) {
    const int64_t before = Bench_LiveBlocks();
    for (auto _ : state) operation(args...);
    const int64_t allocated = Bench_LiveBlocks() - before;
    state.counters["blocks_allocated"] = static_cast<double>(allocated);
    if (allocated != 0) state.SkipWithError(message);
}

// One line of a ratio summary: the time of benchmark `ours` over the time of benchmark `theirs`.
struct Bench_Comparison {
    std::string label;
    std::string ours;
    std::string theirs;
};

// Prints the usual table, then a ratio line for each comparison whose two benchmarks ran. With
// repetitions the ratio is of the medians, which arrive after the repetitions and replace them.
class Bench_RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit Bench_RatioReporter(std::vector<Bench_Comparison> comparisons) : comparisons_(std::move(comparisons)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            times_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Bench_Comparison& c : comparisons_) {
            const auto ours = times_.find(c.ours);
            const auto theirs = times_.find(c.theirs);
            if (ours == times_.end() || theirs == times_.end() || theirs->second <= 0) continue;
            std::printf("%s = %.2f\n", c.label.c_str(), ours->second / theirs->second);
        }
    }

private:
    std::vector<Bench_Comparison> comparisons_;
    std::map<std::string, double> times_;
};
