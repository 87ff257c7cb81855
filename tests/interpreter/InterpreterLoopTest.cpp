/*
 * Tests the interpreter's parts directly: instruction sizes, the growing value stack, arguments,
 * exceptions, call guards and the threaded form of code. Bytecode scripts are packed into a game
 * file, booted and run by script number or through VM_Execute, where the test owns the arguments
 * and the result. The last group runs a table of short programs by the threaded loop and again by
 * the debug loop, requires equal results and checks some against known answers. Hooks, error
 * suppression and the current frame are global, so they have to be put back after use.
 */
#include "support/BytecodeGame.h"
#include "interpreter/InterpreterTestSupport.h"
#include "support/GameHarness.h"

#include "runtime/code/ArgumentFrame.h"
#include "runtime/code/Code.h"
#include "runtime/code/Script.h"
#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/CodeRecords.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/StackItems.h"
#include "runtime/interpreter/VMDebug.h"
#include "runtime/interpreter/ValueStack.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/values/Array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using harness::GameHarness;
using harness::Value;

// Bits 16 to 19 hold the operand's type. 0xC0030000 has bit 30 and type 3, an 8-byte integer, so
// its size is 4 + 8 = 12. 0x80020000 has the type of 0xC0020000 but lacks bit 30 and stays at 4.
// The breakpoint word has bit 30 set and still counts as 4.
TEST(InstructionFormat, AnOperandFollowsOnlyWithBit30AndItsTypesSize) {
    const struct {
        uint32_t word;
        uint32_t size;
    } cases[] = {
        {0x40000000u, 12},  // double operand
        {0x40090000u, 4},   // type 9 has none
        {0xC0020000u, 8},   // int32
        {0xC0030000u, 12},  // int64
        {0x80020000u, 4},   // no bit 30
        {0xFFFF0000u, 4},   // the breakpoint word
    };
    for (const auto& c : cases) EXPECT_EQ(Bytecode_InstructionSize(c.word), c.size) << std::hex << c.word;
}

// The stack grows down from base towards the start of the block. VM_EnsureStack is called before
// each push and may move everything into a larger block, so the sp it returns must replace the old
// one.
TEST(ValueStack, AFreshBlockGrowsOnlyWithinTheMarginOfItsStart) {
    VMExecFrame frame = {};
    frame.stackBlock = VM_TakeStackBlock(0, &frame.blockSize);
    ASSERT_EQ(frame.blockSize, 32768);
    frame.base = frame.stackBlock + frame.blockSize - 128;
    frame.arguments = reinterpret_cast<RValue*>(frame.base + 64);
    uint8_t* sp = frame.base;
    int32_t pushed = 0;
    // Values pushed down to exactly 1024 bytes above the start move nothing.
    while (sp - frame.stackBlock > 1024) {
        sp = VM_EnsureStack(&frame, sp, 0);
        sp -= sizeof(RValue);
        VM_StoreValue(sp, VM_Real(pushed++));
    }
    // Here sp is exactly 1024 bytes above the start, and the block must stay as it is. The next
    // value takes sp below the margin, so the call after it adds 16384 bytes and keeps base 128
    // bytes from the end.
    sp = VM_EnsureStack(&frame, sp, 0);
    EXPECT_EQ(frame.blockSize, 32768);
    sp -= sizeof(RValue);
    VM_StoreValue(sp, VM_Real(pushed++));
    sp = VM_EnsureStack(&frame, sp, 0);
    EXPECT_EQ(frame.blockSize, 32768 + 16384);
    EXPECT_EQ(frame.stackBlock + frame.blockSize - frame.base, 128);
    // Later values lie lower: the last one is at sp and value 0 is the highest, so value i is
    // pushed - 1 - i places above sp.
    for (int32_t i = 0; i < pushed; ++i)
        EXPECT_EQ(VM_LoadValue(sp + size_t(pushed - 1 - i) * sizeof(RValue)).real, i);
    VM_ReturnStackBlock(frame.stackBlock, frame.blockSize);
}

// Script numbers of the loop game.
enum Script {
    // The order must be that of game.scripts in LoopGame, because Run and Script_GetByIndex use
    // these values as script indexes.
    ARGUMENTS_OF_THREE,
    ARGUMENTS_OF_ONE,
    WRITE_ARGUMENT0,
    MANY_VALUES,
    MANY_ARGUMENTS,
    REPORTS_AN_ERROR,
    POPS_PAST_ITS_BASE,
    REPORTS_KEEPING_ITS_ARGUMENTS,
};

// The number after a script's source is the argument count it declares; "three" and "one" share
// their code and differ only there. Code that ends without ret.v gives the value left on the stack
// as its result.
BytecodeGame LoopGame() {
    BytecodeGame game;
    // More values than a fresh block holds, stored back in order.
    std::ostringstream many;
    constexpr int kValues = 2100;
    for (int i = 0; i < kValues; ++i) many << "push.i " << i << "\nconv.i.v\n";
    // Values come off the stack last first, so 2099 is stored first, into element 2099, and each
    // value ends in the element of its own number.
    for (int i = kValues - 1; i >= 0; --i) many << "push.i " << i << "\npop.v.v global.values[]\n";
    game.scripts = {
        {"three", "push.v builtin.argument_count\npop.v.v global.count\npush.v arg.argument2\n", 3},
        {"one", "push.v builtin.argument_count\npop.v.v global.count\npush.v arg.argument2\n", 1},
        {"write_argument0", "push.i 9\npop.v.i arg.argument0\n", 1},
        {"many_values", many.str()},
        {"many_arguments", "push.v builtin.argument_count\npop.v.v global.count\npush.i 7999\npush.v arg.argument[]\n", 8000},
        {"reports_an_error", "push.s \"stored\"\npop.v.s arg.argument0\npush.v arg.argument5\npush.v stacktop.hp\n"},
        {"pops_past_its_base", "push.i 1\nconv.i.v\npopz.v\npopz.v\npush.i 2\nconv.i.v\n"},
        {"reports_keeping_its_arguments", "push.v arg.argument5\npush.v stacktop.hp\n"},
    };
    return game;
}

class InterpreterLoop : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_TRUE(game_.boot());
    }

    Value Run(Script script, std::initializer_list<Value> args = {}) {
        // Script numbers start at 100000, so script 2 is called as 100002. The first value names
        // the script and the rest are its arguments.
        std::vector<Value> values = {Value::Of(100000 + script)};
        values.insert(values.end(), args);
        return RunScript(values);
    }

    BytecodeGameFile file_{LoopGame()};
    GameHarness game_{harness::Options(file_.path())};
};

using InterpreterLoopDeathTest = InterpreterLoop;

// The count is the larger of the declared and the given number: one argument given to a script
// that declares three counts 3, and so do three given to a script that declares one.
TEST_F(InterpreterLoop, MissingArgumentsReadUndefinedAndExtraOnesAreKept) {
    EXPECT_TRUE(Run(ARGUMENTS_OF_THREE, {Value::Of(1)}).IsUndefined());
    EXPECT_EQ(game_.global("count").Number(), 3);
    EXPECT_EQ(Run(ARGUMENTS_OF_ONE, {Value::Of(1), Value::Of(2), Value::Of(5)}).Number(), 5);
    EXPECT_EQ(game_.global("count").Number(), 3);
}

// No argument is given, and the script reads the last declared one, index 7999. The cells alone
// need far more than the 32768 bytes of a fresh block.
TEST_F(InterpreterLoop, EightThousandDeclaredArgumentsGetABlockThatHoldsThem) {
    EXPECT_TRUE(Run(MANY_ARGUMENTS).IsUndefined());
    EXPECT_EQ(game_.global("count").Number(), 8000);
}

TEST_F(InterpreterLoop, TheStackGrowsAndKeepsItsValuesInOrder) {
    Run(MANY_VALUES);
    const Value values = game_.global("values");
    ASSERT_EQ(game_.call("array_length", {values}).Number(), 2100);
    for (int i : {0, 1, 1000, 2047, 2048, 2099}) EXPECT_EQ(game_.call("array_get", {values, Value::Of(i)}).Number(), i);
}

TEST_F(InterpreterLoop, AStoreIntoArgument0ReachesTheCallersArray) {
    CCode* code = Script_GetByIndex(WRITE_ARGUMENT0)->code;
    // The caller's text is released once, by the store that replaced it.
    RValue args[2];
    Value_InitString(&args[0], "given");
    Value_InitReal(&args[1], 2);
    RValue result;
    Value_InitUnset(&result);
    // The array itself is passed, so the script's 9 lands in args[0] in place of the text. The
    // script declares one argument and args[1] stays as it was. Both are numbers afterwards, which
    // leaves the test nothing to free.
    VM_Execute(code, g_GlobalObject, g_GlobalObject, &result, nullptr, 2, args);
    ASSERT_EQ(Value_Kind(&args[0]), VALUE_REAL);
    EXPECT_EQ(args[0].real, 9);
    EXPECT_EQ(args[1].real, 2);
}

// While an exception passes, the caller keeps the values it gave, whether or not the run stored
// over them, with the counts they had: each is still alive and released exactly once by its owner.
TEST_F(InterpreterLoop, AnExceptionLeavesNoFrameBehindAndTheArgumentsAsGiven) {
    // The first script stores a text over argument0 before it fails, the second fails without a
    // store. After a finished run that store would stay in args, as the test above shows; after an
    // exception the given text must be back, the same object and not a copy.
    for (Script script : {REPORTS_AN_ERROR, REPORTS_KEEPING_ITS_ARGUMENTS}) {
        SCOPED_TRACE(script);
        RValue args[2];
        Value_InitString(&args[0], "given");
        Value_InitUnset(&args[1]);
        Value_SetArray(&args[1], Array_Create());
        // The pointers and the count are taken before the run. A reference the run failed to
        // release would leave a count too high, and one released twice would leave it too low.
        const CountedString* text = args[0].str;
        RefDynamicArrayOfRValue* array = args[1].array;
        const int32_t arrayCount = array->refCount;
        // The exception leaves VM_Execute early, and the current frame and the argument frame must
        // still be what they were before the call.
        const ArgumentFrame before = VM_Arguments;
        EXPECT_THROW(VM_Execute(Script_GetByIndex(script)->code, g_GlobalObject, g_GlobalObject, nullptr, nullptr, 2,
                                args),
                     TVOVLException);
        EXPECT_EQ(VM_CurrentFrame, nullptr);
        EXPECT_EQ(VM_Arguments.args, before.args);
        EXPECT_EQ(VM_Arguments.count, before.count);
        ASSERT_EQ(Value_Kind(&args[0]), VALUE_STRING);
        EXPECT_EQ(args[0].str, text);
        EXPECT_STREQ(args[0].str->text, "given");
        EXPECT_EQ(args[0].str->refs, 1);
        ASSERT_EQ(Value_Kind(&args[1]), VALUE_ARRAY);
        EXPECT_EQ(args[1].array, array);
        EXPECT_EQ(array->refCount, arrayCount);
        Value_Free(&args[0]);
        Value_Free(&args[1]);
    }
}

TEST_F(InterpreterLoop, WhileReportsAreSuppressedAnErrorEndsTheRunQuietly) {
    // The flag is global, so it is cleared right after the run, before any check. The second
    // popz.v of the script finds nothing above the base and ends the code without an exception.
    // The 2 pushed after it must not become the result, which stays unset.
    Error_Suppress = true;
    RValue result;
    Value_InitUnset(&result);
    VM_Execute(Script_GetByIndex(POPS_PAST_ITS_BASE)->code, g_GlobalObject, g_GlobalObject, &result, nullptr, 0, nullptr);
    Error_Suppress = false;
    EXPECT_TRUE(Error_Happened);
    EXPECT_EQ(Value_Kind(&result), VALUE_UNSET);
    EXPECT_EQ(VM_CurrentFrame, nullptr);
}

TEST_F(InterpreterLoopDeathTest, AnOverwrittenCallGuardStopsTheProcess) {
    // The frame is built by hand so that a guard can be damaged between the push and the pop of a
    // call. Down from the end of the block lie one argument and the outermost call record. The
    // guard is the first 4 bytes of a record, and base points to the record of the running call.
    VMExecFrame frame = {};
    frame.stackBlock = VM_TakeStackBlock(0, &frame.blockSize);
    uint8_t* end = frame.stackBlock + frame.blockSize;
    frame.arguments = reinterpret_cast<RValue*>(end - sizeof(RValue));
    frame.base = end - sizeof(RValue) - sizeof(VMCallRecord);
    VMCallRecord outermost = {};
    outermost.guard = VM_CALL_GUARD;
    outermost.callerBase = -1;
    Bytecode_Store(frame.base, outermost);
    CScript* caller = Script_GetByIndex(WRITE_ARGUMENT0);
    frame.code = caller->code;
    frame.buffer = caller->code->bytecode;
    frame.codeBytes = frame.buffer->bytes;
    frame.codeSize = frame.buffer->size;
    ASSERT_TRUE(VM_PrepareThreadedCode(&frame, frame.buffer));

    // No argument is given but the script declares one, so argumentCount becomes 1. The push also
    // moves base to the new call's record, so the store below damages that guard and not the
    // outermost one.
    uint8_t* sp = VM_PushScriptCall(Script_GetByIndex(ARGUMENTS_OF_ONE), 0, frame.base, &frame, nullptr);
    EXPECT_EQ(frame.callDepth, 1);
    EXPECT_EQ(frame.argumentCount, 1);
    Bytecode_Store(frame.base, uint32_t(0x12345678));
    // The pop that fails runs in a child process. Here the frame is still inside the call, so the
    // right guard is written back and a normal pop returns to the caller at depth 0.
    EXPECT_EXIT(
        {
            ConsoleToStandardError();
            VM_PopScriptCall(sp, &frame);
        },
        ::testing::ExitedWithCode(255), "guard reads 12345678");
    Bytecode_Store(frame.base, VM_CALL_GUARD);
    VM_PopScriptCall(sp, &frame);
    EXPECT_EQ(frame.code, caller->code);
    EXPECT_EQ(frame.callDepth, 0);
    VM_ReturnStackBlock(frame.stackBlock, frame.blockSize);
}

TEST_F(InterpreterLoop, CodeObjectsOverOneBytecodeShareItsThreadedForm) {
    // Both objects have their own buffer over the same bytes, and the registry is searched by
    // those bytes. The first to run builds the handlers and the offset map and is registered; the
    // second takes over its arrays.
    CCode* first = new CCode(Script_GetByIndex(ARGUMENTS_OF_THREE)->code->index, 0);
    CCode* second = new CCode(first->index, 0);
    RValue result;
    Value_InitUnset(&result);
    VM_Execute(first, g_GlobalObject, g_GlobalObject, &result, nullptr, 0, nullptr);
    VM_Execute(second, g_GlobalObject, g_GlobalObject, &result, nullptr, 0, nullptr);
    ASSERT_NE(first->bytecode->handlers, nullptr);
    EXPECT_EQ(second->bytecode->handlers, first->bytecode->handlers);
    EXPECT_EQ(second->bytecode->offsetMap, first->bytecode->offsetMap);
    const uint8_t* bytes = first->bytecode->bytes;
    EXPECT_EQ(VMBuffer_Registered(bytes), first->bytecode);

    // The arrays go with the buffer that built them, and its place in the registry with them: a
    // later buffer over the same code builds its own.
    delete first;
    EXPECT_EQ(VMBuffer_Registered(bytes), nullptr);
    VM_Execute(second, g_GlobalObject, g_GlobalObject, &result, nullptr, 0, nullptr);
    EXPECT_EQ(VMBuffer_Registered(bytes), second->bytecode);
    delete second;
    Value_Free(&result);
}

// Programs with the instructions that the threaded loop runs in place or as runs of several,
// given values that take their fast paths and values that must go to the handlers.
struct StepProgram {
    // Serves as the script's name and as the key by which the test looks a program up, so it must
    // be unique.
    const char* name;
    std::string source;
};

// Compares local.n, set by the setup, with the integer 5 by each kind (1 to 6) and branches on
// it; the result has bit K set where kind K held.
std::string CompareLadder(const std::string& setup) {
    // The setup must leave one value on the stack for local.n. With 4, kinds 1, 2 and 4 hold, so
    // the result is 2 + 4 + 16 = 22. Each bit is added at most once, so the sum shows exactly
    // which kinds held.
    std::string source = setup + "pop.v.v local.n\npush.i 0\npop.v.i local.r\n";
    for (int kind = 1; kind <= 6; ++kind) {
        const std::string skip = "skip" + std::to_string(kind);
        source += "push.v local.n\npush.i 5\nset.i.v " + std::to_string(kind) + "\nbf " + skip +
                  "\npush.v local.r\npush.i " + std::to_string(1 << kind) + "\nadd.i.v\npop.v.v local.r\n" + skip + ":\n";
    }
    return source + "push.v local.r\n";
}

// Programs 4, 8, 10 and 11 are picked by position, and the last entry must be the loop of 5000
// turns, so new programs belong between those. Arguments are pushed last first: "b" and then "a"
// make "a" argument0, and add_pair gives "ab".
const StepProgram kStepPrograms[] = {
    {"a real local times an integer", "push.d 1.5\npop.v.d local.x\npush.v local.x\npush.i 2\nmul.i.v\n"},
    {"an int64 local plus an integer", "push.l 5\npop.v.l local.x\npush.v local.x\npush.i 2\nadd.i.v\n"},
    {"a bool local plus an integer", "push.i 1\nconv.i.b\nconv.b.v\npop.v.v local.x\npush.v local.x\npush.i 2\nadd.i.v\n"},
    {"a real stored and pushed back", "push.d 4\nconv.d.v\npop.v.v local.y\npush.v local.y\npush.i 1\nsub.i.v\n"},
    {"a text stored and pushed back", "push.s \"t\"\nconv.s.v\npop.v.v local.y\npush.v local.y\n"},
    {"a sum stored into a local", "push.d 2.5\nconv.d.v\npush.d 1\nconv.d.v\nadd.v.v\npop.v.v local.z\npush.v local.z\n"},
    {"a difference stored over a text",
     "push.s \"old\"\nconv.s.v\npop.v.v local.z\npush.d 2.5\nconv.d.v\npush.i 1\nconv.i.v\nsub.v.v\npop.v.v local.z\n"
     "push.v local.z\n"},
    {"an integer divided by an int32 item", "push.i 7\nconv.i.v\npush.i 2\ndiv.i.v\n"},
    {"a branch into the middle of a run",
     "push.d 1\nconv.d.v\npop.v.v local.a\npush.v local.a\npush.i 7\nb middle\npush.v local.a\npush.i 9\nmiddle:\nadd.i.v\n"},
    {"not a number compared to an integer",
     "push.d 0\nconv.d.v\npush.d 0\nconv.d.v\ndiv.v.v\npop.v.v local.n\npush.v local.n\npush.i 5\nset.i.v 1\nbf done\n"
     "push.i 1\nconv.i.v\npop.v.v local.n\ndone:\npush.v local.n\n"},
    {"numbers passed to a script", "push.d 2.5\nconv.d.v\npush.i 1\nconv.i.v\ncall.i $add_pair 2\n"},
    {"texts passed to a script", "push.s \"b\"\nconv.s.v\npush.s \"a\"\nconv.s.v\ncall.i $add_pair 2\n"},
    {"an argument that was not given", "push.v arg.argument3\n"},
    // Calls and returns, and the runs around them, given values their fast paths refuse.
    {"a call's result less a real local into it",
     "push.d 10\npop.v.d local.s\npush.d 2.5\nconv.d.v\npush.i 1\nconv.i.v\ncall.i $add_pair 2\npush.v local.s\n"
     "sub.v.v\npop.v.v local.s\npush.v local.s\n"},
    {"a call's text joined to a text local into it",
     "push.s \"c\"\npop.v.s local.s\npush.s \"b\"\nconv.s.v\npush.s \"a\"\nconv.s.v\ncall.i $add_pair 2\n"
     "push.v local.s\nadd.v.v\npop.v.v local.s\npush.v local.s\n"},
    {"an int64 argument less a real one", "push.l 7\nconv.l.v\npush.d 0.5\nconv.d.v\ncall.i $difference_and_count 2\n"},
    {"a difference of reals returned", "push.d 2\nconv.d.v\npush.d 1\nconv.d.v\ncall.i $difference_pair 2\n"},
    {"a difference of an int64 and a real returned",
     "push.l 7\nconv.l.v\npush.d 0.5\nconv.d.v\ncall.i $difference_pair 2\n"},
    {"fewer arguments than the script reads",
     "push.d 2\nconv.d.v\npush.d 1\nconv.d.v\ncall.i $difference_and_count 2\n"},
    {"more arguments than the script reads",
     "push.d 9\nconv.d.v\npush.d 8\nconv.d.v\npush.d 2\nconv.d.v\npush.d 1\nconv.d.v\ncall.i $difference_and_count 4\n"},
    {"a call from within a with body",
     "push.i 0\npushenv done\nbody:\npush.d 2\nconv.d.v\ncall.i $x_plus_argument 1\npop.v.v global.found\ndone:\n"
     "popenv body\npush.v global.found\n"},
    {"recursion that grows the stack", "push.i 3000\nconv.i.v\ncall.i $sum_down 1\n"},
    // Runs that read and write the locals' cells straight, given values their fast path refuses.
    {"an int64 local plus an integer into a local", "push.l 5\npop.v.l local.x\npush.v local.x\npush.i 2\nadd.i.v\n"
                                                    "pop.v.v local.y\npush.v local.y\n"},
    {"a real local times an integer stored over a text",
     "push.s \"old\"\npop.v.s local.y\npush.d 1.5\npop.v.d local.x\npush.v local.x\npush.i 2\nmul.i.v\n"
     "pop.v.v local.y\npush.v local.y\n"},
    {"an int64 local times one integer plus another into a local",
     "push.l 5\npop.v.l local.x\npush.v local.x\npush.i 3\nmul.i.v\npush.i 1\nadd.i.v\npop.v.v local.y\npush.v local.y\n"},
    {"a real local times one integer minus another into a local",
     "push.d 2.5\npop.v.d local.x\npush.v local.x\npush.i 3\nmul.i.v\npush.i 1\nsub.i.v\npop.v.v local.x\npush.v local.x\n"},
    {"two texts joined into a local",
     "push.s \"a\"\npop.v.s local.p\npush.s \"b\"\npop.v.s local.q\npush.v local.p\npush.v local.q\nadd.v.v\n"
     "pop.v.v local.r\npush.v local.r\n"},
    {"a real local less an int64 local into a local",
     "push.d 2.5\npop.v.d local.p\npush.l 7\npop.v.l local.q\npush.v local.p\npush.v local.q\nsub.v.v\n"
     "pop.v.v local.p\npush.v local.p\n"},
    {"an int64 plus a real local over an integer into a local",
     "push.l 7\npop.v.l local.p\npush.d 2\npop.v.d local.q\npush.v local.p\npush.v local.q\npush.i 4\n"
     "div.i.v\nadd.v.v\npop.v.v local.r\npush.v local.r\n"},
    {"a real plus an int64 local over an integer into a local",
     "push.d 0.5\npop.v.d local.p\npush.l 9\npop.v.l local.q\npush.v local.p\npush.v local.q\npush.i 4\n"
     "div.i.v\nadd.v.v\npop.v.v local.p\npush.v local.p\n"},
    {"an int64 item times an integer into a local",
     "push.l 3\npop.v.l local.x\npush.v local.x\npush.v local.x\nadd.v.v\npush.i 2\nmul.i.v\npop.v.v local.y\n"
     "push.v local.y\n"},
    {"a real compared to 5 by each kind", CompareLadder("push.d 4\nconv.d.v\n")},
    {"a real within the epsilon of 5 compared by each kind", CompareLadder("push.d 5.000001\nconv.d.v\n")},
    {"not a number compared to 5 by each kind",
     CompareLadder("push.d 0\nconv.d.v\npush.d 0\nconv.d.v\ndiv.v.v\n")},
    {"infinity compared to 5 by each kind", CompareLadder("push.d 1\nconv.d.v\npush.d 0\nconv.d.v\ndiv.v.v\n")},
    {"minus infinity compared to 5 by each kind",
     CompareLadder("push.d -1\nconv.d.v\npush.d 0\nconv.d.v\ndiv.v.v\n")},
    {"an int64 compared to 5 by each kind", CompareLadder("push.l 6\nconv.l.v\n")},
    {"undefined compared to 5 by each kind", CompareLadder("push.v arg.argument3\n")},
    {"an int64 count of three turns",
     "push.l 0\npop.v.l local.i\nloop:\npush.v local.i\npush.i 1\nadd.i.v\npop.v.v local.i\npush.v local.i\npush.i 3\n"
     "set.i.v 1\nbt loop\npush.v local.i\n"},
    // Past 4096 branches the branch goes to its handler, which handles the window's messages.
    {"a loop of 5000 turns", R"(
        push.i 0
        pop.v.i local.s
        push.i 0
        pop.v.i local.i
    loop:
        push.v local.s
        push.v local.i
        push.i 3
        mul.i.v
        add.v.v
        pop.v.v local.s
        push.v local.i
        push.i 1
        add.i.v
        pop.v.v local.i
        push.v local.i
        push.i 5000
        set.i.v 1
        bt loop
        push.v local.s
    )"},
};

class ThreadedSteps : public ::testing::Test {
protected:
    static BytecodeGame StepGame() {
        BytecodeGame game;
        // The programs come first, so program i is also script i, which Run depends on; helper
        // scripts have to follow them.
        for (const StepProgram& program : kStepPrograms) game.scripts.push_back({program.name, program.source});
        game.scripts.push_back({"add_pair", "push.v arg.argument0\npush.v arg.argument1\nadd.v.v\nret.v\n", 2});
        // argument0 - argument1 + argument_count
        game.scripts.push_back({"difference_and_count",
                                "push.v arg.argument0\npush.v arg.argument1\nsub.v.v\npush.v builtin.argument_count\n"
                                "add.v.v\nret.v\n",
                                3});
        game.scripts.push_back({"difference_pair", "push.v arg.argument0\npush.v arg.argument1\nsub.v.v\nret.v\n", 2});
        game.scripts.push_back({"x_plus_argument", "push.v self.x\npush.v arg.argument0\nadd.v.v\nret.v\n", 1});
        // argument0 + ... + 1, a call deep for each
        game.scripts.push_back({"sum_down", R"(
            push.v arg.argument0
            push.i 0
            set.i.v 6
            bf zero
            push.v arg.argument0
            push.i 1
            sub.i.v
            call.i $sum_down 1
            push.v arg.argument0
            add.v.v
            ret.v
        zero:
            push.i 0
            conv.i.v
            ret.v
        )", 1});
        return game;
    }

    void SetUp() override { ASSERT_TRUE(game_.boot()); }

    // The program's result, run by the threaded loop or by the debug loop, which hands every
    // instruction to the handler of its opcode.
    static RValue Run(size_t program, bool debugLoop) {
        if (debugLoop) {
            // The other hooks stay empty, which is enough here because no poll is requested and
            // neither a breakpoint nor a pause is set.
            VM_DebugHooks = {.update = [] {}, .lastPollTime = [] { return int64_t(0); }, .pollRequested = [] { return false; }};
            VM_DebugActive = true;
        }
        RValue result;
        Value_InitUnset(&result);
        VM_Execute(Script_GetByIndex(int32_t(program))->code, g_GlobalObject, g_GlobalObject, &result, nullptr, 0, nullptr);
        // Both are cleared whichever loop ran, so the next run starts in the threaded loop unless
        // it asks otherwise. The caller has to free the result.
        VM_DebugActive = false;
        VM_DebugHooks = {};
        return result;
    }

    BytecodeGameFile file_{StepGame()};
    GameHarness game_{harness::Options(file_.path())};
};

TEST_F(ThreadedSteps, GiveWhatTheHandlersGiveOneInstructionAtATime) {
    for (size_t i = 0; i < std::size(kStepPrograms); ++i) {
        SCOPED_TRACE(kStepPrograms[i].name);
        RValue threaded = Run(i, false);
        RValue single = Run(i, true);
        // The checks below pick str, real or v64 by the kind of the single-step result, so the
        // threaded one must have the same kind before its text is read.
        ASSERT_EQ(Value_Kind(&threaded), Value_Kind(&single));
        if (Value_Kind(&single) == VALUE_STRING) {
            EXPECT_STREQ(threaded.str->text, single.str->text);
        } else if (Value_Kind(&single) == VALUE_REAL && std::isnan(single.real)) {
            // Not a number is unequal even to itself, and its bits may differ between two results,
            // so neither real nor v64 can be compared.
            EXPECT_TRUE(std::isnan(threaded.real));
        } else {
            EXPECT_EQ(threaded.v64, single.v64);
        }
        Value_Free(&threaded);
        Value_Free(&single);
    }
    // A few answers, so that the two loops cannot agree on a wrong one.
    RValue sum = Run(std::size(kStepPrograms) - 1, false);
    // The loop adds 3 * i for i from 0 to 4999, which is 37492500.
    EXPECT_EQ(sum.real, 3.0 * 4999 * 5000 / 2);
    RValue branched = Run(8, false);
    // The branch skips the second pair of pushes and enters at the add: 1 + 7 = 8. A result of 10
    // would mean that the 9 had been pushed as well.
    EXPECT_EQ(branched.real, 8);
    RValue kept = Run(4, false);
    EXPECT_STREQ(kept.str->text, "t");
    Value_Free(&kept);
    RValue passed = Run(10, false);
    EXPECT_EQ(passed.real, 3.5);
    RValue joined = Run(11, false);
    EXPECT_STREQ(joined.str->text, "ab");
    Value_Free(&joined);
    // The comparison ladders' bits 1 to 6: less, less or equal, equal, not equal, greater or
    // equal, greater. The calls' results: argument_count counts the arguments the script reads
    // where fewer are given; self in a with body is the instance at x = 1.
    const struct {
        const char* name;
        double real;
    } answers[] = {
        {"a real compared to 5 by each kind", 2 + 4 + 16},
        {"a real within the epsilon of 5 compared by each kind", 4 + 8 + 32},
        {"not a number compared to 5 by each kind", 0},
        {"infinity compared to 5 by each kind", 16 + 32 + 64},
        {"minus infinity compared to 5 by each kind", 2 + 4 + 16},
        {"a call's result less a real local into it", 3.5 - 10},
        {"a difference of reals returned", 1 - 2},
        {"fewer arguments than the script reads", 1 - 2 + 3},
        {"more arguments than the script reads", 1 - 2 + 4},
        {"a call from within a with body", 1 + 2},
        {"recursion that grows the stack", 3000.0 * 3001 / 2},
    };
    auto indexOf = [](const char* name) {
        const auto* program = std::find_if(std::begin(kStepPrograms), std::end(kStepPrograms),
                                           [&](const StepProgram& p) { return std::strcmp(p.name, name) == 0; });
        return size_t(program - std::begin(kStepPrograms));
    };
    // 5.000001 counts as equal to 5, so kinds 2, 3 and 5 hold: 4 + 8 + 32. For not a number no
    // kind holds, not even not equal. In the calls the 1 was pushed last and is argument0, hence 1
    // - 2, to which the second script adds its count of 3 or 4.
    for (const auto& answer : answers) {
        RValue real = Run(indexOf(answer.name), false);
        EXPECT_EQ(Value_Kind(&real), VALUE_REAL) << answer.name;
        EXPECT_EQ(real.real, answer.real) << answer.name;
        Value_Free(&real);
    }
    // The call gives "ab" and is pushed before the local's "c", so a run that swapped the two
    // operands would give "cab".
    RValue appended = Run(indexOf("a call's text joined to a text local into it"), false);
    EXPECT_STREQ(appended.str->text, "abc");
    Value_Free(&appended);
}

}  // namespace
