// Calls from compiled code: a builtin by id and a compiled script, against a direct C++ call of the
// same work measured in the same run. The builtin call must allocate nothing.
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/code/VMCall.h"
#include "runtime/values/Value.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>


namespace {

// The work of every call: the sum of two numbers. Not inlined, so that each way pays one real call.
__attribute__((noinline)) void Builtin_Add(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    result.real = args[0].real + args[1].real;
    result.kind = VALUE_REAL;
}

// Script ids above every script: the entry still asks for its function object, which is null.
constexpr int32_t kScriptId = CALLABLE_SCRIPT_BASE + 99999;

__attribute__((noinline)) RValue* ovl_Script_add(TVObjectBase* self, TVObjectBase*, RValue* result, int argc,
                                                 RValue** args) {
    CodeFrame frame(self, "ovl_Script_add");
    Code_BeginScript(result, kScriptId);
    result->real = Code_GetArgument(0, argc, args)->real + Code_GetArgument(1, argc, args)->real;
    result->kind = VALUE_REAL;
    return result;
}

struct Operands {
    RValue a, b, result;
    RValue* pointers[2] = {&a, &b};
    RValue contiguous[2];
    int32_t id = -1;

    Operands() {
        Value_InitReal(&a, 1.5);
        Value_InitReal(&b, 2.5);
        Value_InitUnset(&result);
        contiguous[0] = a;
        contiguous[1] = b;
        if (Builtin_Count() == 0) Code_Function_Add("add", Builtin_Add, 2);
        Code_Function_IndexOf("add", &id);
    }
};

constexpr auto DirectCall = [](Operands& o) {
    Builtin_Add(o.result, nullptr, nullptr, 2, o.contiguous);
    benchmark::DoNotOptimize(o.result);
};

constexpr auto BuiltinById = [](Operands& o) {
    VM_CallBuiltin(nullptr, nullptr, o.result, 2, o.id, o.pointers);
    benchmark::DoNotOptimize(o.result);
};

constexpr auto CompiledScript = [](Operands& o) {
    ovl_Script_add(nullptr, nullptr, &o.result, 2, o.pointers);
    benchmark::DoNotOptimize(o.result);
};

template <class Operation>
void Measure(benchmark::State& state, Operation operation) {
    Operands operands;
    operation(operands);  // the first script entry makes its cache
    Bench_TimeWithoutAllocating(state, "the call allocated memory", operation, operands);
    if (operands.result.real != 4.0) state.SkipWithError("the call gave a wrong sum");
    Bench_RatioCounter(state, "ratio_to_direct_call", int64_t{1} << 24, operation, DirectCall, operands);
}

void BM_DirectCall(benchmark::State& state) { Measure(state, DirectCall); }
BENCHMARK(BM_DirectCall);

void BM_BuiltinById(benchmark::State& state) { Measure(state, BuiltinById); }
BENCHMARK(BM_BuiltinById);

void BM_CompiledScript(benchmark::State& state) { Measure(state, CompiledScript); }
BENCHMARK(BM_CompiledScript);

}  // namespace

BENCHMARK_MAIN();
