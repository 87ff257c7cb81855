// Five classic loops run by the interpreter against the same algorithms written as compiled game
// code (frames, RValue locals, the value operators, compiled calls), in one run. Both forms must
// give the same result; the summary prints interpreted / compiled for each loop, the branching
// loop's compiled form against the same loop on plain doubles, and the cost of the debug loop that
// runs under a debugger as debug loop / threaded. Every row also counts its time per loop
// iteration.
#include "support/BytecodeGame.h"
#include "support/GameHarness.h"

#include "runtime/code/Code.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/code/Script.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/VMDebug.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/ValueCompare.h"
#include "runtime/values/ValueOperators.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int32_t kNumericIterations = 1000000;
constexpr int32_t kArrayElements = 100000;
constexpr int32_t kCalls = 100000;
constexpr int32_t kAppends = 10000;
constexpr int32_t kBranchingIterations = 1000000;

// Scripts of the game, by index.
enum Loop { NUMERIC, ARRAY_FILL, METHOD_CALLS, STRING_BUILDING, BRANCHING, ADD_TWO };
constexpr int32_t kIterations[] = {kNumericIterations, kArrayElements, kCalls, kAppends, kBranchingIterations};

// Every loop counts local i up from 0 and ends the same way: i += 1, then (after the label given,
// if any) back to `loop` while i is below the loop's bound, which is the compiled form's bound too.
std::string CountOn(int32_t bound, const char* testLabel = "") {
    return std::string("    push.v local.i\n    push.i 1\n    add.i.v\n    pop.v.v local.i\n") + testLabel +
           "    push.v local.i\n    push.i " + std::to_string(bound) + "\n    set.i.v 1\n    bt loop\n";
}

// The loops' result, left on the stack.
constexpr const char* kPushS = "    push.v local.s\n";

// s += i * 2 for i below 10^6.
std::string Numeric() {
    return R"(
    push.i 0
    pop.v.i local.s
    push.i 0
    pop.v.i local.i
loop:
    push.v local.s
    push.v local.i
    push.i 2
    mul.i.v
    add.v.v
    pop.v.v local.s
)" + CountOn(kNumericIterations) +
           kPushS;
}

// a[i] = i for 10^5 elements; the result is the array's last element.
std::string ArrayFill() {
    return R"(
    push.i 0
    pop.v.i local.i
loop:
    push.v local.i
    push.v local.i
    conv.v.i
    pop.v.v local.a[]
)" + CountOn(kArrayElements) +
           "    push.i " + std::to_string(kArrayElements - 1) + "\n    push.v local.a[]\n";
}

// s += add_two(i, 1) for 10^5 calls.
std::string MethodCalls() {
    return R"(
    push.i 0
    pop.v.i local.s
    push.i 0
    pop.v.i local.i
loop:
    push.i 1
    conv.i.v
    push.v local.i
    call.i $add_two 2
    push.v local.s
    add.v.v
    pop.v.v local.s
)" + CountOn(kCalls) +
           kPushS;
}

// 10^4 appends of "ab"; the result is the text.
std::string StringBuilding() {
    return R"(
    push.s ""
    pop.v.s local.s
    push.i 0
    pop.v.i local.i
loop:
    push.v local.s
    push.s "ab"
    add.s.v
    pop.v.v local.s
)" + CountOn(kAppends) +
           kPushS;
}

// s = 0; i = 0; while i < 10^6: t = i*2+1; if t > 1000 then s += t/4 else s -= t; i += 1.
// Written for the Lua 5.4 interpreter, to set the figures side by side:
//   local s, i = 0, 0
//   while i < 1000000 do
//     local t = i * 2 + 1
//     if t > 1000 then s = s + t / 4 else s = s - t end
//     i = i + 1
//   end
// The count is tested first: the loop starts with a jump to its test.
std::string Branching() {
    return R"(
    push.i 0
    pop.v.i local.s
    push.i 0
    pop.v.i local.i
    b test
loop:
    push.v local.i
    push.i 2
    mul.i.v
    push.i 1
    add.i.v
    pop.v.v local.t
    push.v local.t
    push.i 1000
    set.i.v 6
    bf smaller
    push.v local.s
    push.v local.t
    push.i 4
    div.i.v
    add.v.v
    pop.v.v local.s
    b next
smaller:
    push.v local.s
    push.v local.t
    sub.v.v
    pop.v.v local.s
next:
)" + CountOn(kBranchingIterations, "test:\n") +
           kPushS;
}

const char* const kAddTwo = "push.v arg.argument0\npush.v arg.argument1\nadd.v.v\nret.v\n";

BytecodeGame LoopGame() {
    BytecodeGame game;
    game.scripts = {{"numeric", Numeric()},
                    {"array_fill", ArrayFill()},
                    {"method_calls", MethodCalls()},
                    {"string_building", StringBuilding()},
                    {"branching", Branching()},
                    {"add_two", kAddTwo, 2}};
    return game;
}

// The game, booted once for the whole run.
struct BootedGame {
    BytecodeGameFile file{LoopGame()};
    harness::GameHarness game{harness::Options(file.path())};
    bool booted = game.boot();
};

BootedGame& Game() {
    static BootedGame booted;
    return booted;
}

void RunInterpreted(Loop loop, RValue* result) {
    Value_Free(result);
    Value_InitUnset(result);
    VM_Execute(Script_GetByIndex(loop)->code, g_GlobalObject, g_GlobalObject, result, nullptr, 0, nullptr);
}

// The interpreter's debug loop as a connected debugger has it run: polls asked for, none due.
void RunDebugLoop(Loop loop, RValue* result) {
    VM_DebugHooks = {.update = [] {}, .lastPollTime = Timing_Now, .pollRequested = [] { return true; }};
    VM_DebugActive = true;
    RunInterpreted(loop, result);
    VM_DebugActive = false;
    VM_DebugHooks = {};
}

// The compiled forms, as the game's compiled scripts are written.
RValue* ovl_Script_numeric(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    CodeFrame frame(self, "ovl_Script_numeric");
    RValue s, i;
    Value_InitReal(&s, 0);
    Value_InitReal(&i, 0);
    while (Value_LessReal(&i, kNumericIterations)) {
        RValue product = Value_MultiplyInt(&i, 2);
        Value_AddAssign(&s, &product);
        Value_Destroy(&product);
        Value_AddAssignInt(&i, 1);
    }
    Value_Assign(result, &s);
    return result;
}

RValue* ovl_Script_array_fill(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    CodeFrame frame(self, "ovl_Script_array_fill");
    RValue a, i;
    Value_InitUnset(&a);
    Value_InitReal(&i, 0);
    while (Value_LessReal(&i, kArrayElements)) {
        if (RValue* cell = Value_ArrayWriteRef(&a, Value_ToInt32(&i))) Value_Assign(cell, &i);
        GC_PopOwners(1);
        Value_AddAssignInt(&i, 1);
    }
    Value_Assign(result, Value_ArrayReadRef(&a, kArrayElements - 1));
    Value_Destroy(&a);
    return result;
}

__attribute__((noinline)) RValue* ovl_Script_add_two(TVObjectBase* self, TVObjectBase*, RValue* result, int argc,
                                                     RValue** args) {
    CodeFrame frame(self, "ovl_Script_add_two");
    RValue sum = Value_Plus(Code_GetArgument(0, argc, args), Code_GetArgument(1, argc, args));
    Value_Free(result);
    *result = sum;
    return result;
}

RValue* ovl_Script_method_calls(TVObjectBase* self, TVObjectBase* other, RValue* result, int, RValue**) {
    CodeFrame frame(self, "ovl_Script_method_calls");
    RValue s, i, one, answer;
    Value_InitReal(&s, 0);
    Value_InitReal(&i, 0);
    Value_InitReal(&one, 1);
    Value_InitUnset(&answer);
    while (Value_LessReal(&i, kCalls)) {
        RValue* args[2] = {&i, &one};
        ovl_Script_add_two(self, other, &answer, 2, args);
        Value_AddAssign(&s, &answer);
        Value_AddAssignInt(&i, 1);
    }
    Value_Assign(result, &s);
    return result;
}

RValue* ovl_Script_string_building(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    CodeFrame frame(self, "ovl_Script_string_building");
    RValue s, i, piece;
    Value_InitString(&s, "");
    Value_InitString(&piece, "ab");
    Value_InitReal(&i, 0);
    while (Value_LessReal(&i, kAppends)) {
        Value_AddAssign(&s, &piece);
        Value_AddAssignInt(&i, 1);
    }
    Value_Assign(result, &s);
    Value_Destroy(&s);
    Value_Destroy(&piece);
    return result;
}

RValue* ovl_Script_branching(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    CodeFrame frame(self, "ovl_Script_branching");
    RValue s, i, t;
    Value_InitReal(&s, 0);
    Value_InitReal(&i, 0);
    Value_InitUnset(&t);
    while (Value_LessReal(&i, kBranchingIterations)) {
        RValue product = Value_MultiplyInt(&i, 2);
        RValue sum = Value_PlusInt(&product, 1);
        Value_Destroy(&product);
        Value_Assign(&t, &sum);
        Value_Destroy(&sum);
        if (Value_GreaterReal(&t, 1000)) {
            RValue quarter = Value_DivideReal(&t, 4);
            Value_AddAssign(&s, &quarter);
            Value_Destroy(&quarter);
        } else {
            Value_SubAssign(&s, &t);
        }
        Value_AddAssignInt(&i, 1);
    }
    Value_Assign(result, &s);
    Value_Destroy(&t);
    return result;
}

// The branching loop as plain C++ on doubles; the bound comes through a volatile so that the
// loop is not worked out while compiling.
volatile int32_t g_plainBound = kBranchingIterations;

[[gnu::noinline]] double PlainBranching() {
    const double bound = g_plainBound;
    double s = 0;
    for (double i = 0; i < bound; i += 1) {
        const double t = i * 2 + 1;
        if (t > 1000)
            s += t / 4;
        else
            s -= t;
    }
    return s;
}

using CompiledLoop = RValue* (*)(TVObjectBase*, TVObjectBase*, RValue*, int, RValue**);
constexpr CompiledLoop kCompiled[] = {ovl_Script_numeric, ovl_Script_array_fill, ovl_Script_method_calls,
                                      ovl_Script_string_building, ovl_Script_branching};

void RunCompiled(Loop loop, RValue* result) { kCompiled[loop](g_GlobalObject, g_GlobalObject, result, 0, nullptr); }

bool SameResult(const RValue* a, const RValue* b) {
    if (Value_Kind(a) == VALUE_STRING || Value_Kind(b) == VALUE_STRING)
        return Value_Kind(a) == Value_Kind(b) && std::strcmp(a->str->text, b->str->text) == 0;
    return Value_ToReal(a) == Value_ToReal(b);
}

// Runs the benchmark's loop and sets the counter "ns_per_iteration": the thread CPU time of one
// pass of the timed loop's body, each run making `passes`.
template <class Run>
void TimePasses(benchmark::State& state, int32_t passes, Run&& run) {
    const double start = Bench_ThreadCpuSeconds();
    for (auto _ : state) run();
    const double elapsed = (Bench_ThreadCpuSeconds() - start) * 1e9;
    state.counters["ns_per_iteration"] = elapsed / (double(state.iterations()) * passes);
}

void Measure(benchmark::State& state, Loop loop, void (*run)(Loop, RValue*)) {
    if (!Game().booted) {
        state.SkipWithError("the game did not boot");
        return;
    }
    RValue interpreted, compiled, result;
    Value_InitUnset(&interpreted);
    Value_InitUnset(&compiled);
    Value_InitUnset(&result);
    RunInterpreted(loop, &interpreted);
    RunCompiled(loop, &compiled);
    if (!SameResult(&interpreted, &compiled)) state.SkipWithError("the two forms give different results");
    TimePasses(state, kIterations[loop], [&] {
        run(loop, &result);
        benchmark::DoNotOptimize(result);
    });
    Value_Free(&interpreted);
    Value_Free(&compiled);
    Value_Free(&result);
}

void BM_Interpreted(benchmark::State& state) { Measure(state, Loop(state.range(0)), RunInterpreted); }
BENCHMARK(BM_Interpreted)->DenseRange(NUMERIC, BRANCHING)->Unit(benchmark::kMillisecond);

void BM_Compiled(benchmark::State& state) { Measure(state, Loop(state.range(0)), RunCompiled); }
BENCHMARK(BM_Compiled)->DenseRange(NUMERIC, BRANCHING)->Unit(benchmark::kMillisecond);

void BM_DebugLoop(benchmark::State& state) { Measure(state, Loop(state.range(0)), RunDebugLoop); }
BENCHMARK(BM_DebugLoop)->DenseRange(NUMERIC, BRANCHING)->Unit(benchmark::kMillisecond);

void BM_PlainDoubles(benchmark::State& state) {
    TimePasses(state, kBranchingIterations, [] {
        double s = PlainBranching();
        benchmark::DoNotOptimize(s);
    });
}
BENCHMARK(BM_PlainDoubles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Each line compares the thread CPU time per loop iteration, which other processes' load on
    // the machine does not add to.
    constexpr const char* kPerIteration = "ns_per_iteration";
    Bench_RatioReporter reporter({
        {"numeric interpreted / compiled (target 4)", "BM_Interpreted/0", "BM_Compiled/0", kPerIteration},
        {"array fill interpreted / compiled (target 8)", "BM_Interpreted/1", "BM_Compiled/1", kPerIteration},
        {"method calls interpreted / compiled (target 6)", "BM_Interpreted/2", "BM_Compiled/2", kPerIteration},
        {"string building interpreted / compiled (target 3)", "BM_Interpreted/3", "BM_Compiled/3", kPerIteration},
        {"branching interpreted / compiled", "BM_Interpreted/4", "BM_Compiled/4", kPerIteration},
        {"branching compiled / plain doubles (target 8)", "BM_Compiled/4", "BM_PlainDoubles", kPerIteration},
        {"numeric debug loop / threaded", "BM_DebugLoop/0", "BM_Interpreted/0", kPerIteration},
        {"array fill debug loop / threaded", "BM_DebugLoop/1", "BM_Interpreted/1", kPerIteration},
        {"method calls debug loop / threaded", "BM_DebugLoop/2", "BM_Interpreted/2", kPerIteration},
        {"string building debug loop / threaded", "BM_DebugLoop/3", "BM_Interpreted/3", kPerIteration},
        {"branching debug loop / threaded", "BM_DebugLoop/4", "BM_Interpreted/4", kPerIteration}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
