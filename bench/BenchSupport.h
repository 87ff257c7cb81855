#pragma once

#include "runtime/memory/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The smoke run (scripts/bench-smoke sets BENCH_SMOKE) only shows that every benchmark runs to its
// end: a count of iterations, rounds or calls that a benchmark fixes itself drops to one and a
// minimum time to a few milliseconds, so its figures mean nothing there.
inline bool Bench_Smoke() {
    static const bool smoke = std::getenv("BENCH_SMOKE") != nullptr;
    return smoke;
}
inline int64_t Bench_Count(int64_t count) { return Bench_Smoke() ? 1 : count; }
inline double Bench_MinTime(double seconds) { return Bench_Smoke() ? 0.005 : seconds; }

// Blocks the memory manager holds right now: pool elements in use plus heap blocks. Taken before
// and after a measured loop, it shows whether the loop allocated.
inline int64_t Bench_LiveBlocks() {
    int64_t live = MemoryManager_GetCounters().heapBlocks;
    MemoryManagerPoolInfo info;
    for (int i = 0; i < kMemoryManagerPoolCount; ++i)
        if (MemoryManager_GetPoolInfo(i, &info)) live += info.elementsInUse;
    return live;
}

// The calling thread's processor time in seconds: on a shared machine, time spent waiting for a
// core is not the measured code's.
inline double Bench_ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Reads from the connected socket until `total` bytes have come or it ends: the plain-socket
// baseline of the network benchmarks. Answers the bytes read.
inline size_t Bench_ReceiveAll(int fd, size_t total) {
    std::vector<uint8_t> chunk(65536);
    size_t received = 0;
    while (received < total) {
        const ssize_t got = recv(fd, chunk.data(), chunk.size(), 0);
        if (got <= 0) break;
        received += size_t(got);
    }
    return received;
}

// Mean time of one `operation(args...)` over `runs` calls, for ratios against a baseline timed the
// same way in the same run.
template <class Operation, class... Args>
double Bench_NanosecondsPerRun(int64_t runs, Operation&& operation, Args&&... args) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < runs; ++i) operation(args...);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / double(runs);
}

// Rounds of an interleaved comparison: enough that one disturbed round does not move the median.
inline constexpr int kBenchRatioRounds = 7;

// An operation against its baseline, each figure the median over rounds that time `runs` calls of
// the baseline and then `runs` of the operation: a change of the machine's speed between rounds
// touches both sides of a round alike.
struct Bench_Interleaved {
    double ratio;              // the operation's time over the baseline's
    double extraNanoseconds;   // the operation's time less the baseline's, per call
};

template <class Operation, class Baseline, class... Args>
Bench_Interleaved Bench_CompareInterleaved(int rounds, int64_t runs, Operation&& operation, Baseline&& baseline,
                                           Args&&... args) {
    std::vector<double> ratios, extras;
    rounds = int(Bench_Count(rounds));
    runs = Bench_Count(runs);
    for (int round = 0; round < rounds; ++round) {
        const double plain = Bench_NanosecondsPerRun(runs, baseline, args...);
        const double measured = Bench_NanosecondsPerRun(runs, operation, args...);
        ratios.push_back(measured / plain);
        extras.push_back(measured - plain);
    }
    const auto median = [](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    return {median(ratios), median(extras)};
}

// Sets the counter `name` to the operation's time over its baseline's, compared in interleaved
// rounds that share `runs` calls of each.
template <class Operation, class Baseline, class... Args>
void Bench_RatioCounter(benchmark::State& state, const char* name, int64_t runs, Operation&& operation,
                        Baseline&& baseline, Args&&... args) {
    const int64_t perRound = std::max<int64_t>(1, runs / kBenchRatioRounds);
    state.counters[name] = Bench_CompareInterleaved(kBenchRatioRounds, perRound, operation, baseline, args...).ratio;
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
// With a counter named, the line reads that counter of `ours` instead, over the same counter of
// `theirs` when one is named: a ratio that the benchmark measured itself, interleaved.
struct Bench_Comparison {
    std::string label;
    std::string ours;
    std::string theirs;
    std::string counter = {};
};

// Prints the usual table, then a ratio line for each comparison whose benchmarks ran. With
// repetitions the figures are the medians, which arrive after the repetitions and replace them.
class Bench_RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit Bench_RatioReporter(std::vector<Bench_Comparison> comparisons) : comparisons_(std::move(comparisons)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            Figures& figures = runs_[run.run_name.str()];
            figures.time = run.GetAdjustedRealTime();
            for (const auto& [name, counter] : run.counters) figures.counters[name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Bench_Comparison& c : comparisons_) {
            double ours = 0, theirs = 1;
            if (!Figure(c.ours, c.counter, &ours)) continue;
            // A time is always over another's; a counter may stand alone.
            if (c.theirs.empty() ? c.counter.empty() : !Figure(c.theirs, c.counter, &theirs)) continue;
            if (theirs <= 0) continue;
            std::printf("%s = %.2f\n", c.label.c_str(), ours / theirs);
        }
    }

private:
    struct Figures {
        double time = 0;
        std::map<std::string, double> counters;
    };

    // The run's time, or its counter when one is named; false when the run or the counter is missing.
    bool Figure(const std::string& run, const std::string& counter, double* value) const {
        const auto found = runs_.find(run);
        if (found == runs_.end()) return false;
        if (counter.empty()) {
            *value = found->second.time;
            return true;
        }
        const auto named = found->second.counters.find(counter);
        if (named == found->second.counters.end()) return false;
        *value = named->second;
        return true;
    }

    std::vector<Bench_Comparison> comparisons_;
    std::map<std::string, Figures> runs_;
};
