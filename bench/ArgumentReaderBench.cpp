// Argument readers of builtins against a plain load of the payload, and the shortest number text
// against the C library's "%.17g", each measured in the same run as its baseline.
#include "runtime/code/ArgumentReaders.h"
#include "runtime/values/DoubleFormat.h"
#include "runtime/memory/ScratchArena.h"
#include "runtime/values/Value.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kArgs = 8;

// Reads every argument of the array; the clobber makes each run reload the arguments.
template <class Read>
void ReadAll(const RValue* args, Read read) {
    for (int i = 0; i < kArgs; ++i) benchmark::DoNotOptimize(read(args, i));
    benchmark::ClobberMemory();
}

constexpr auto PlainLoad = [](const RValue* args, int i) { return args[i].real; };

// Runs the operation under the benchmark's timer, then times it and its baseline over the same
// number of runs for the ratio.
template <class Operation, class Baseline>
void Measure(benchmark::State& state, Operation operation, Baseline baseline, const char* ratioName) {
    for (auto _ : state) operation();
    Bench_RatioCounter(state, ratioName, int64_t{1} << 20, operation, baseline);
}

template <class Read>
void MeasureReader(benchmark::State& state, Read read) {
    RValue args[kArgs];
    for (int i = 0; i < kArgs; ++i) Value_InitReal(&args[i], i * 1.25);
    Measure(
        state, [&] { ReadAll(args, read); }, [&] { ReadAll(args, PlainLoad); }, "ratio_to_plain_load");
}

// Lambdas, so that every loop inlines its reader as a builtin's code does.
void BM_GetArgReal(benchmark::State& state) {
    MeasureReader(state, [](const RValue* args, int i) { return Value_GetArgReal(args, i); });
}
BENCHMARK(BM_GetArgReal);

void BM_GetArgInt32(benchmark::State& state) {
    MeasureReader(state, [](const RValue* args, int i) { return Value_GetArgInt32(args, i); });
}
BENCHMARK(BM_GetArgInt32);

void BM_GetArgBool(benchmark::State& state) {
    MeasureReader(state, [](const RValue* args, int i) { return Value_GetArgBool(args, i); });
}
BENCHMARK(BM_GetArgBool);

// Numbers read as texts go through the text form and the scratch arena, reset as a frame would.
void BM_GetArgStringOfNumber(benchmark::State& state) {
    MeasureReader(state, [](const RValue* args, int i) {
        const char* text = Value_GetArgString(args, i);
        if (i == kArgs - 1) ScratchArena_Reset();
        return text;
    });
}
BENCHMARK(BM_GetArgStringOfNumber);

void BM_FormatShortest(benchmark::State& state) {
    char text[256];
    double value = 0.1;
    Measure(
        state,
        [&] {
            benchmark::DoNotOptimize(Double_FormatShortest(text, value, 0, sizeof text));
            value += 1.0 / 3.0;
        },
        [&] {
            benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.17g", value));
            value += 1.0 / 3.0;
        },
        "ratio_to_printf_17g");
}
BENCHMARK(BM_FormatShortest);

}  // namespace

BENCHMARK_MAIN();
