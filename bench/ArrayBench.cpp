// Element reads and writes of an array that the running self owns, against the same loop over a
// plain C array of values measured in the same run.
#include "runtime/values/Array.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/values/Value.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int32_t kLength = 1024;

// An array of kLength numbers made by the current self's code, as a script variable holds it.
RValue OwnedArray() {
    RValue value = {{0}, 0, VALUE_UNDEFINED};
    Value_SetReal(Array_ElementForWrite(&value, kLength - 1), 1.0);
    return value;
}

RValue s_plain[kLength];

// Each pass reads (or writes) every element once.
auto ReadPlain = [](RValue&) {
    double sum = 0;
    for (int32_t i = 0; i < kLength; ++i) sum += s_plain[i].real;
    benchmark::DoNotOptimize(sum);
};
auto ReadArray = [](RValue& array) {
    double sum = 0;
    for (int32_t i = 0; i < kLength; ++i) sum += Value_ArrayReadRef(&array, i)->real;
    benchmark::DoNotOptimize(sum);
};
auto WritePlain = [](RValue&) {
    for (int32_t i = 0; i < kLength; ++i) Value_SetReal(&s_plain[i], i);
    benchmark::ClobberMemory();
};
auto WriteArray = [](RValue& array) {
    for (int32_t i = 0; i < kLength; ++i) Value_SetReal(Array_ElementForWrite(&array, i), i);
    benchmark::ClobberMemory();
};

template <class Pass>
double NanosecondsPerPass(Pass pass, RValue& array, int64_t passes) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < passes; ++i) pass(array);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / passes;
}

template <class Pass, class PlainPass>
void Measure(benchmark::State& state, Pass pass, PlainPass plainPass) {
    Code_CurrentSelf = reinterpret_cast<TVObjectBase*>(&s_plain);
    RValue array = OwnedArray();
    RefDynamicArrayOfRValue* items = array.array;
    for (auto _ : state) pass(array);
    // An owned array is written in place: a copy would have replaced it.
    if (array.array != items) state.SkipWithError("a write to an owned array copied it");

    constexpr int64_t passes = 1 << 14;
    const double plain = NanosecondsPerPass(plainPass, array, passes);
    const double measured = NanosecondsPerPass(pass, array, passes);
    state.counters["ratio_to_plain"] = measured / plain;
    state.SetItemsProcessed(state.iterations() * kLength);
}

void BM_ReadOwnedArray(benchmark::State& state) { Measure(state, ReadArray, ReadPlain); }
BENCHMARK(BM_ReadOwnedArray);

void BM_WriteOwnedArray(benchmark::State& state) { Measure(state, WriteArray, WritePlain); }
BENCHMARK(BM_WriteOwnedArray);

}  // namespace

BENCHMARK_MAIN();
