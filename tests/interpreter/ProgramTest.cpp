/*
 * Runs whole bytecode programs and checks their results under the normal loop, the debug loop, the
 * profiler and a fake extension table. ProgramGame builds one game from global code, which runs at
 * boot, and a list of scripts; the Script enum mirrors that list, and RunProgram turns an entry
 * into the number that script_execute expects. Results come back as return values or through
 * globals that the scripts leave behind. Some tests swap process-wide hooks or flags, and these
 * must be put back before the next test.
 */
#include "support/BytecodeGame.h"
#include "interpreter/FakeDebugger.h"
#include "interpreter/InterpreterTestSupport.h"
#include "support/GameHarness.h"

#include "debug/profiling/Profiler.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/Code.h"
#include "runtime/code/ExtensionFunctions.h"
#include "runtime/code/Script.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/diagnostics/ErrorServices.h"
#include "runtime/interpreter/StackItems.h"
#include "runtime/interpreter/VMDebug.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using harness::GameHarness;
using harness::Value;

// Whole programs: loops, recursion and with-bodies, in the global code and scripts of a game of
// three instances.
BytecodeGame ProgramGame(int instances) {
    BytecodeGame game;
    // The instances hold x = 1, 2 and so on, which visit_order turns into digits.
    game.instances = instances;
    // Comparison 2 is "at most", so 100 is still added and the loop ends with i at 101: sum is 100
    // * 101 / 2 = 5050.
    game.globalCode = {R"(
        push.i 0
        pop.v.i global.sum
        push.i 1
        pop.v.i local.i
    loop:
        push.v local.i
        push.i 100
        set.i.v 2
        bf done
        push.v global.sum
        push.v local.i
        add.v.v
        pop.v.v global.sum
        push.v local.i
        push.i 1
        add.i.v
        pop.v.v local.i
        b loop
    done:
    )"};
    // A script's position here is its number less 100000. The sources themselves spell out 100002,
    // 100010, 100014 and 100015, so a script inserted before those shifts them and the enum
    // together. Arguments are pushed last to first: calls_each pushes 7 and then 100002, which
    // makes 100002 the first argument and 7 the one handed on to second.
    game.scripts = {
        {"fib", R"(
            push.v arg.argument0
            push.i 2
            set.i.v 1
            bf recurse
            push.v arg.argument0
            ret.v
        recurse:
            push.v arg.argument0
            push.i 1
            sub.i.v
            call.i $fib 1
            push.v arg.argument0
            push.i 2
            sub.i.v
            call.i $fib 1
            add.v.v
            ret.v
        )", 1},
        {"visit_order", R"(
            push.i 0
            pop.v.i global.order
            push.i 0
            pushenv done
        body:
            push.i 5
            pushenv skipped
        unreached:
            push.i 1
            pop.v.i global.ran_for_nothing
        skipped:
            popenv unreached
            push.v global.order
            push.i 10
            mul.i.v
            push.v self.x
            add.v.v
            pop.v.v global.order
        done:
            popenv body
            push.v global.order
        )"},
        {"second", "push.v arg.argument0\nret.v\n", 1},
        {"falls_off", "push.i 1\npopz.i\n"},
        {"exits", "exit.i\n"},
        {"returns_nothing", "ret.e\n"},
        {"calls_each", R"(
            call.i $falls_off 0
            pop.v.v global.fell_off
            call.i $exits 0
            pop.v.v global.exited
            call.i $returns_nothing 0
            pop.v.v global.returned_nothing
            push.i 7
            conv.i.v
            push.i 100002
            conv.i.v
            .word 0xD9020002
            .word 499999
            pop.v.v global.by_argument
            push.i 4
            conv.i.v
            ret.v
        )"},
        {"branches", R"(
            b second
        first:
            b done
        second:
            .word 0xB67fffff
        done:
            push.i 0
            push.i 1
            .word 0xB7000000
            push.i 9
            conv.i.v
        )"},
        {"calls_extension", ".word 0xD9020000\n.word 500000\n"},
        {"invalid_with", R"(
            push.i 1
            conv.i.v
            push.i 0
            pop.v.v local.list[]
            push.v local.list
            push.i -9
            pushenv done
        body:
            push.i 1
            pop.v.i global.ran_for_invalid
        done:
            popenv body
            push.i 7
            conv.i.v
        )"},
        {"self_x", "push.v self.x\nret.v\n"},
        {"argument_count", "push.v builtin.argument_count\nret.v\n"},
        // A value call of script self_x by its number, with object 0 as the self value.
        {"call_by_number", R"(
            push.i 5
            conv.i.v
            push.i 0
            conv.i.v
            push.i 100010
            conv.i.v
            .word 0x99050001
        )"},
        // A value call of the method given as argument0, with one argument.
        {"call_argument0", R"(
            push.i 5
            conv.i.v
            push.i -1
            conv.i.v
            push.v arg.argument0
            .word 0x99050001
        )"},
        // Three builtin frames run: two of script_execute and the callstack builtin's own.
        {"callstack_inner", "push.i 2\nconv.i.v\ncall.i $debug_get_callstack 1\n"},
        {"callstack_middle", "push.i 100014\nconv.i.v\ncall.i $script_execute 1\n"},
        {"callstack_outer", "push.i 100015\nconv.i.v\ncall.i $script_execute 1\n"},
        {"ten_thousand_branches", R"(
            push.i 0
            pop.v.i local.i
        loop:
            push.v local.i
            push.i 1
            add.i.v
            pop.v.v local.i
            push.v local.i
            push.i 10000
            set.i.v 1
            bt loop
        )"},
        {"first_argument", "push.v arg.argument0\nret.v\n"},
    };
    return game;
}

// Must keep the order of game.scripts, since each value is used as a script's index.
enum Script {
    FIB,
    // Each visited instance appends its x as a digit: order = order * 10 + x. The inner with names
    // object 5, which has no instances, so it must jump straight to its popenv and leave self on
    // the outer instance.
    VISIT_ORDER,
    SECOND,
    FALLS_OFF,
    EXITS,
    RETURNS_NOTHING,
    CALLS_EACH,
    // The 23 low bits of a branch are a signed count of words. 0xB67fffff is therefore -1 and goes
    // back from second to first, which leads on to done. The conditional branch with count 0 leads
    // to itself: it takes the 1 and runs again, then takes the 0 and falls through to push 9.
    BRANCHES,
    CALLS_EXTENSION,
    INVALID_WITH,
    SELF_X,
    ARGUMENT_COUNT,
    CALL_BY_NUMBER,
    CALL_ARGUMENT0,
    CALLSTACK_INNER,
    CALLSTACK_MIDDLE,
    CALLSTACK_OUTER,
    // Counts i up to 10000 with one conditional branch in each round.
    TEN_THOUSAND_BRANCHES,
    FIRST_ARGUMENT,
};

Value RunProgram(Script script, std::initializer_list<Value> args = {}) {
    // script_execute wants the script's number as its first value; the script's own arguments
    // follow.
    std::vector<Value> values = {Value::Of(100000 + script)};
    values.insert(values.end(), args);
    return RunScript(values);
}

// What the programs of a game of three instances compute.
void ExpectProgramResults(GameHarness& game) {
    EXPECT_EQ(game.global("sum").Number(), 5050);
    // Two recursive calls in one expression: the first result has to survive on the stack while
    // the second call runs.
    EXPECT_EQ(RunProgram(FIB, {Value::Of(10)}).Number(), 55);
    // The instances of an object run from the last collected to the first; an object without
    // instances skips the body and leaves self as it was.
    EXPECT_EQ(RunProgram(VISIT_ORDER).Number(), 321);
    // The inner body would have set this global, so undefined shows that it did not run even once.
    EXPECT_TRUE(game.global("ran_for_nothing").IsUndefined());
    EXPECT_EQ(RunProgram(CALLS_EACH).Number(), 4);
    EXPECT_EQ(game.global("by_argument").Number(), 7);
    EXPECT_EQ(RunProgram(BRANCHES).Number(), 9);
}

TEST(BytecodePrograms, LoopsRecursionAndWithBodiesComputeWhatTheyShould) {
    BytecodeGameFile file(ProgramGame(3));
    GameHarness game(harness::Options(file.path()));
    ASSERT_TRUE(game.boot());
    ExpectProgramResults(game);
}

TEST(BytecodePrograms, TheDebugLoopComputesTheSame) {
    // Declared first, so that it exists before the game boots and outlives it.
    FakeDebugger debugger;
    BytecodeGameFile file(ProgramGame(3));
    GameHarness game(harness::Options(file.path()));
    ASSERT_TRUE(game.boot());
    ExpectProgramResults(game);
    // No stop was reported, so the results come from an uninterrupted run. The counter below then
    // proves that the debug loop did the work; without it the test could pass on the normal loop.
    EXPECT_TRUE(g_FakeLink.stops.empty());
    EXPECT_NE(VM_DebugInstructionCount, 0u) << "the runs took the debug loop";
}

TEST(BytecodePrograms, TwoInstancesRunInTheirOrder) {
    BytecodeGameFile file(ProgramGame(2));
    GameHarness game(harness::Options(file.path()));
    ASSERT_TRUE(game.boot());
    // The digits 1 and 2 in this order mean that the instance with x = 1 ran first, unlike the
    // order of three instances.
    EXPECT_EQ(RunProgram(VISIT_ORDER).Number(), 12);
}

class BytecodeFlow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game_.boot()); }

    // A single instance, so self.x read from object 0 is 1.
    BytecodeGameFile file_{ProgramGame(1)};
    GameHarness game_{harness::Options(file_.path())};
};

TEST_F(BytecodeFlow, CallsReturnWhatTheirEndsGive) {
    EXPECT_EQ(RunProgram(CALLS_EACH).Number(), 4);
    // Three ends without a value differ: running off the end gives the real 0, while exit.i and
    // ret.e give undefined.
    const Value fellOff = game_.global("fell_off");
    EXPECT_EQ(Value_Kind(fellOff.Raw()), VALUE_REAL);
    EXPECT_EQ(fellOff.Number(), 0);
    EXPECT_TRUE(game_.global("exited").IsUndefined());
    EXPECT_TRUE(game_.global("returned_nothing").IsUndefined());
    // Id 499999 calls the script its first argument names with the rest.
    EXPECT_EQ(game_.global("by_argument").Number(), 7);
}

// Starts at -1 because the id expected later is 0, which must be told apart from no call at all.
// It has static storage since the table holds plain function pointers, whose lambdas cannot
// capture.
int32_t s_extensionCalled = -1;

TEST_F(BytecodeFlow, IdsFrom500000CallExtensionFunctions) {
    // Static, because the runtime is given only a pointer to it.
    static constexpr ExtensionFunctionTable kRecording = {
        [](const char*) { return -1; },
        [](TVObjectBase*, TVObjectBase*, int32_t id, int, RValue*, RValue& result) {
            s_extensionCalled = id;
            Value_SetReal(&result, 11);
            return true;
        }};
    Extension_SetFunctionTable(&kRecording);
    const Value result = RunProgram(CALLS_EXTENSION);
    // Taken out before the checks, so that no later test calls into the recording table.
    Extension_SetFunctionTable(nullptr);
    // Extension functions are numbered from 0: id 500000 reaches the table as 500000 - 500000 = 0.
    EXPECT_EQ(s_extensionCalled, 0);
    EXPECT_EQ(result.Number(), 11);
}

TEST_F(BytecodeFlow, AnInvalidWithReferenceRunsTheBodyForNoInstanceWhenReportsAreSuppressed) {
    // The flag belongs to the whole process, so it is raised for this one run and lowered at once.
    // With it the script goes on past the with and still returns 7.
    Error_Suppress = true;
    const Value result = RunProgram(INVALID_WITH);
    Error_Suppress = false;
    EXPECT_EQ(result.Number(), 7);
    EXPECT_TRUE(game_.global("ran_for_invalid").IsUndefined());
}

// call.v makes a method of a script's number, which runs with the self value given; a method's
// "length" gives its call undefined arguments up to it.
TEST_F(BytecodeFlow, ValueCallsRunMethodsWithTheirSelfAndDeclaredArguments) {
    static_assert(100000 + SELF_X == 100010, "call_by_number names self_x");
    // The script reads self.x, so 1 can come only from the instance of object 0 that was passed as
    // self.
    EXPECT_EQ(RunProgram(CALL_BY_NUMBER).Number(), 1);

    RValue made = VM_Undefined();
    // An undefined self in front of the script's number makes a method bound to nothing.
    RValue unboundIndex[2] = {VM_Undefined(), VM_Real(100000 + ARGUMENT_COUNT)};
    Method_Builtin(made, nullptr, nullptr, 2, unboundIndex);
    ASSERT_EQ(Value_Kind(&made), VALUE_OBJECT);
    // call_argument0 passes one argument, so argument_count is 1. Once "length" is 3, the same
    // call is filled up with two undefined arguments and the count becomes 3.
    EXPECT_EQ(RunProgram(CALL_ARGUMENT0, {Value(&made)}).Number(), 1);
    made.object->AddInt("length", 3, 0);
    EXPECT_EQ(RunProgram(CALL_ARGUMENT0, {Value(&made)}).Number(), 3);
}

// A method bound to a struct places the values of its "[[BoundArgs]]" before the call's own.
TEST_F(BytecodeFlow, AMethodsBoundArgumentsComeBeforeTheCallsOwn) {
    const Value self = game_.call("json_parse", {Value::Of("{}")});
    const Value bound = game_.call("json_parse", {Value::Of(R"({"length": 2, "0": "first", "1": 7})")});
    const auto boundMethod = [&](Script script) {
        RValue made = VM_Undefined();
        // Holds self's value without a Value_InitCopy of its own, so self has to live until the
        // method is made.
        RValue selfAndIndex[2] = {*self.Raw(), VM_Real(100000 + script)};
        Method_Builtin(made, nullptr, nullptr, 2, selfAndIndex);
        // The member is created if absent, and the copy is written into its slot.
        Value_InitCopy(made.object->GetOrAddMemberByName("[[BoundArgs]]"), bound.Raw());
        return Value(&made);
    };
    // Two bound values and the call's own 5 make 3 arguments, and the bound "first" takes the
    // place of argument0.
    EXPECT_EQ(RunProgram(CALL_ARGUMENT0, {boundMethod(ARGUMENT_COUNT)}).Number(), 3);
    EXPECT_EQ(RunProgram(CALL_ARGUMENT0, {boundMethod(FIRST_ARGUMENT)}).Text(), "first");
}

// While profiling, each interpreted call is a marker under its caller's: fib(4) calls itself
// three deep, nine calls in all.
TEST_F(BytecodeFlow, ProfiledScriptCallsNestUnderTheirCallers) {
    Profiler::Start(nullptr, 0, "game.win", true);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    EXPECT_EQ(RunProgram(FIB, {Value::Of(4)}).Number(), 3);
    Profiler::EndFrame();
    // The key has the marker's type in its top 4 bits and the code's index below. It is the same
    // for each level of the recursion, so entries differ only by their caller.
    const uint32_t key = (PROFILER_CODE << 28) | uint32_t(Script_GetByIndex(FIB)->code->index);
    int entries = 0;
    uint64_t calls = 0;
    for (const ProfilerEntry& entry : Profiler::Entries()) {
        if (entry.key != key) continue;
        ++entries;
        calls += entry.calls;
    }
    Profiler::Shutdown();
    // One entry for each depth, from fib(4) down to fib(1), as calls of the same code under the
    // same caller share an entry. Their calls are 1 + 2 + 4 + 2 = 9.
    EXPECT_EQ(entries, 4);
    EXPECT_EQ(calls, 9u);
}

TEST_F(BytecodeFlow, TheCallstackListsTheBuiltinsInterpretedCodeRuns) {
    static_assert(100000 + CALLSTACK_INNER == 100014 && 100000 + CALLSTACK_MIDDLE == 100015,
                  "the callstack scripts name each other");
    const Value stack = RunProgram(CALLSTACK_OUTER);
    // The inner script asks for 2 frames, so the list has two names, innermost first, and a
    // closing 0; the outer script_execute frame is cut off.
    ASSERT_EQ(game_.call("array_length", {stack}).Number(), 3);
    EXPECT_EQ(game_.call("array_get", {stack, Value::Of(0)}).Text(), "debug_get_callstack");
    EXPECT_EQ(game_.call("array_get", {stack, Value::Of(1)}).Text(), "script_execute");
    EXPECT_EQ(game_.call("array_get", {stack, Value::Of(2)}).Number(), 0);
}

TEST_F(BytecodeFlow, BranchesLandOnTheirWords) { EXPECT_EQ(RunProgram(BRANCHES).Number(), 9); }

TEST_F(BytecodeFlow, CopyStaticLinksTheConstructedPrototypeToTheScriptsStatics) {
    // The object that holds fib's statics, which the builtin must find again from the script's
    // number alone.
    TVObjectBase* statics = Script_GetByIndex(FIB)->code->GetFunctionObject();
    TVObjectBase* prototype = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    TVObjectBase* self = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // self stands for an object under construction: the statics are to be linked behind its
    // prototype, not to self directly.
    self->prototype = prototype;
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_IndexOf("@@CopyStatic@@", &id));
    RValue result = VM_Undefined();
    RValue index = VM_Real(100000 + FIB);
    // Called through the table without the guard that RunScript uses, because here self must be
    // chosen by the test.
    Builtin_Table.records[id].function(result, self, self, 1, &index);
    EXPECT_EQ(prototype->prototype, statics);
}

// Static so that the hook, a plain function pointer, can count without a capture.
int s_pumps = 0;

TEST_F(BytecodeFlow, EveryFourThousandNinetySixthBranchHandlesTheWindowsMessages) {
    void (*saved)() = g_ErrorServices.pumpMessages;
    g_ErrorServices.pumpMessages = [] { ++s_pumps; };
    s_pumps = 0;
    // Starting from zero makes the count exact. About 10000 branches pass 4096 and 8192 but not
    // 12288, so the hook runs twice; a remainder of some 2300 from an earlier run would add a
    // third.
    VM_BranchCount = 0;
    RunProgram(TEN_THOUSAND_BRANCHES);
    // The hook is global, so the saved one returns before the check.
    g_ErrorServices.pumpMessages = saved;
    EXPECT_EQ(s_pumps, 2);
}

}  // namespace
