// Variable reads as compiled code makes them: a builtin variable by id through the table against a
// direct call of its getter, and a struct member through the access routine against a direct
// member-map lookup and copy, each pair measured in the same run. Neither read may allocate.
#include "runtime/values/Array.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableAccess.h"
#include "runtime/code/VariableNames.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>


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

template <class Operation, class Baseline>
void Measure(benchmark::State& state, Operation operation, Baseline baseline) {
    Reads reads;
    Bench_TimeWithoutAllocating(state, "the read allocated memory", operation, reads);
    if (reads.result.real != 4.0) state.SkipWithError("the read gave a wrong value");
    Bench_RatioCounter(state, "ratio_to_direct", int64_t{1} << 24, operation, baseline, reads);
}

void BM_BuiltinById(benchmark::State& state) { Measure(state, BuiltinById, DirectGetter); }
BENCHMARK(BM_BuiltinById);

void BM_MemberThroughAccess(benchmark::State& state) { Measure(state, MemberThroughAccess, DirectMember); }
BENCHMARK(BM_MemberThroughAccess);

}  // namespace

BENCHMARK_MAIN();
