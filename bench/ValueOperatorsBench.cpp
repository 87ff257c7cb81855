// The common operator cases of compiled code (real with real, int32 with int32) against the same
// machine operation on plain numbers, measured in the same run.
#include "runtime/values/ValueCompare.h"
#include "runtime/values/ValueOperators.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace {

constexpr int64_t kRuns = int64_t{1} << 24;

template <class Operation>
double NanosecondsPerRun(Operation operation) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < kRuns; ++i) operation();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kRuns;
}

// Runs the value operation under the benchmark's timer, then times it and the plain operation over
// the same number of runs for the ratio.
template <class ValueOperation, class PlainOperation>
void Measure(benchmark::State& state, ValueOperation value, PlainOperation plain) {
    for (auto _ : state) value();
    const double plainTime = NanosecondsPerRun(plain);
    const double valueTime = NanosecondsPerRun(value);
    state.counters["ratio_to_plain"] = valueTime / plainTime;
}

// The clobbers make every run reload its operands, so that neither loop is folded away.
void BM_AddAssignReal(benchmark::State& state) {
    RValue a, b;
    Value_InitReal(&a, 0.0);
    Value_InitReal(&b, 1.5);
    double x = 0.0, y = 1.5;
    Measure(
        state,
        [&] {
            Value_AddAssign(&a, &b);
            benchmark::DoNotOptimize(a);
            benchmark::ClobberMemory();
        },
        [&] {
            x += y;
            benchmark::DoNotOptimize(x);
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_AddAssignReal);

void BM_MulAssignInt32(benchmark::State& state) {
    RValue a, b;
    a.v64 = 0;
    a.v32 = 3;
    a.flags = 0;
    a.kind = VALUE_INT32;
    b = a;
    int32_t x = 3, y = 3;
    Measure(
        state,
        [&] {
            Value_MulAssign(&a, &b);
            benchmark::DoNotOptimize(a);
            benchmark::ClobberMemory();
        },
        [&] {
            x = static_cast<int32_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(y));
            benchmark::DoNotOptimize(x);
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_MulAssignInt32);

void BM_PlusReal(benchmark::State& state) {
    RValue a, b;
    Value_InitReal(&a, 2.0);
    Value_InitReal(&b, 1.5);
    double x = 2.0, y = 1.5;
    Measure(
        state,
        [&] {
            RValue sum = Value_Plus(&a, &b);
            benchmark::DoNotOptimize(sum);
            benchmark::ClobberMemory();
        },
        [&] {
            double sum = x + y;
            benchmark::DoNotOptimize(sum);
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_PlusReal);

// The plain comparison applies the same tolerance.
void BM_LessReal(benchmark::State& state) {
    RValue a, b;
    Value_InitReal(&a, 1.0);
    Value_InitReal(&b, 2.0);
    double x = 1.0, y = 2.0;
    Measure(
        state,
        [&] {
            bool less = Value_Less(&a, &b);
            benchmark::DoNotOptimize(less);
            benchmark::ClobberMemory();
        },
        [&] {
            bool less = x - y < -Math_GetEpsilon();
            benchmark::DoNotOptimize(less);
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_LessReal);

}  // namespace

BENCHMARK_MAIN();
