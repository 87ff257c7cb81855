// The hot paths of objects, each against a baseline measured in the same run: the write barrier
// when there is nothing to record, against a plain pointer store; member lookup, against a bare
// probe of the member map.
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Each benchmark hands Measure an operation and a cheaper baseline. Measure runs the operation in
// the library's timed loop, then times both in loops of its own and reports their quotient as
// ratio_to_baseline.
constexpr int kMembers = 8;

template <class Operation>
double NanosecondsPerRun(Operation operation, int64_t runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < runs; ++i) operation(i);
    // The cost of the loop itself stays in the result, for the operation and the baseline alike.
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / runs;
}

template <class Operation, class Baseline>
void Measure(benchmark::State& state, Operation operation, Baseline baseline) {
    int64_t i = 0;
    for (auto _ : state) operation(i++);
    // The ratio comes from 2^24, or 16,777,216, runs of each side, whatever iteration count the
    // library picks.
    constexpr int64_t runs = int64_t{1} << 24;
    const double plain = NanosecondsPerRun(baseline, runs);
    state.counters["ratio_to_baseline"] = NanosecondsPerRun(operation, runs) / plain;
}

void BM_WriteBarrierNothingToRecord(benchmark::State& state) {
    TVObjectBase* container = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    TVObjectBase* object = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    TVObjectBase* stored = nullptr;
    Measure(
        state,
        [&](int64_t) {
            // The compiler must assume that both pointers may have changed, so it can't move the
            // barrier's checks out of the loop.
            benchmark::DoNotOptimize(container);
            benchmark::DoNotOptimize(object);
            GC_WriteBarrier(container, object);
            benchmark::ClobberMemory();
        },
        [&](int64_t) {
            benchmark::DoNotOptimize(container);
            benchmark::DoNotOptimize(object);
            stored = object;
            // Without this and the clobber, the repeated store of one pointer could be dropped,
            // leaving an empty baseline.
            benchmark::DoNotOptimize(stored);
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_WriteBarrierNothingToRecord);

void BM_MemberLookupHit(benchmark::State& state) {
    TVObjectBase* object = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // Ids 100000 to 100007 are filled before measuring, because the baseline dereferences the
    // result of Find without a check. Both lambdas stay in that range through i % kMembers: i = 11
    // looks up 100003.
    for (int id = 0; id < kMembers; ++id) Value_InitReal(object->GetOwnMemberRef(100000 + id), id);
    Measure(
        state,
        [&](int64_t i) {
            benchmark::DoNotOptimize(object->GetMemberRef(100000 + int(i % kMembers)));
        },
        [&](int64_t i) {
            benchmark::DoNotOptimize(object->members->Find(100000 + int(i % kMembers))->value);
        });
}
BENCHMARK(BM_MemberLookupHit);

}  // namespace

BENCHMARK_MAIN();
