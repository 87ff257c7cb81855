// Variable reads as compiled code makes them: a builtin variable by id through the table against a
// direct call of its getter, and a struct member through the access routine against a direct
// member-map lookup and copy, each pair measured in the same run. Neither read may allocate.
#include "runtime/Array.h"
#include "runtime/BuiltinVariables.h"
#include "runtime/MemoryManager.h"
#include "runtime/ObjectBase.h"
#include "runtime/Value.h"
#include "runtime/VariableAccess.h"
#include "runtime/VariableNames.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

__attribute__((noinline)) bool GetSpeed(CInstance*, int32_t, RValue* result) {
    Value_InitReal(result, 4.0);
    return true;
}

struct Reads {
    RValue result;
    int32_t builtinId;
    int32_t memberId;
    TVObjectBase* point;

    Reads() {
        Value_InitUnset(&result);
        if (Variable_BuiltIn_Find("speed") < 0) Variable_BuiltIn_Add("speed", GetSpeed, nullptr);
        builtinId = Variable_BuiltIn_Find("speed");
        memberId = Variable_FindOrAdd("bench_member");
        point = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Value_InitReal(point->GetOrAddMember(memberId), 4.0);
    }
};

constexpr auto DirectGetter = [](Reads& r) {
    GetSpeed(nullptr, ARRAY_NO_INDEX, &r.result);
    benchmark::DoNotOptimize(r.result);
};

constexpr auto BuiltinById = [](Reads& r) {
    Variable_BuiltIn_Get(nullptr, r.builtinId, ARRAY_NO_INDEX, &r.result);
    benchmark::DoNotOptimize(r.result);
};

constexpr auto DirectMember = [](Reads& r) {
    Value_Assign(&r.result, r.point->FindMember(r.memberId));
    benchmark::DoNotOptimize(r.result);
};

constexpr auto MemberThroughAccess = [](Reads& r) {
    Variable_GetValue(r.point, r.memberId, ARRAY_NO_INDEX, &r.result, false, false);
    benchmark::DoNotOptimize(r.result);
};

int64_t LiveBlocks() {
    int64_t live = MemoryManager_GetCounters().heapBlocks;
    MemoryManagerPoolInfo info;
    for (int i = 0; i < kMemoryManagerPoolCount; ++i)
        if (MemoryManager_GetPoolInfo(i, &info)) live += info.elementsInUse;
    return live;
}

template <class Operation>
double NanosecondsPerRun(Operation operation, Reads& reads, int64_t runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < runs; ++i) operation(reads);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / runs;
}

template <class Operation, class Baseline>
void Measure(benchmark::State& state, Operation operation, Baseline baseline) {
    Reads reads;
    const int64_t before = LiveBlocks();
    for (auto _ : state) operation(reads);
    const int64_t allocated = LiveBlocks() - before;
    state.counters["blocks_allocated"] = static_cast<double>(allocated);
    if (allocated != 0) state.SkipWithError("the read allocated memory");
    if (reads.result.real != 4.0) state.SkipWithError("the read gave a wrong value");

    constexpr int64_t runs = int64_t{1} << 24;
    const double direct = NanosecondsPerRun(baseline, reads, runs);
    const double measured = NanosecondsPerRun(operation, reads, runs);
    state.counters["ratio_to_direct"] = measured / direct;
}

void BM_BuiltinById(benchmark::State& state) { Measure(state, BuiltinById, DirectGetter); }
BENCHMARK(BM_BuiltinById);

void BM_MemberThroughAccess(benchmark::State& state) { Measure(state, MemberThroughAccess, DirectMember); }
BENCHMARK(BM_MemberThroughAccess);

}  // namespace

BENCHMARK_MAIN();
