/*
 * Runs small bytecode scripts with a fake debugger attached and checks the interpreter's debug
 * loop: breakpoint words written into the code and taken out, conditions, steps and the polling of
 * the link. A test of the loop builds its FakeDebugger first, because the constructor clears
 * g_FakeLink and the breakpoint table. It then sets the link's answers, places breakpoints or a
 * pause request, runs a script and reads the recorded stops. The later groups check text: an error
 * must name the source line of the instruction that failed, and a listing must show the bytes,
 * name and operand of each instruction.
 */
#include "support/BytecodeGame.h"
#include "interpreter/FakeDebugger.h"
#include "interpreter/InterpreterTestSupport.h"
#include "support/GameHarness.h"

#include "runtime/code/Code.h"
#include "runtime/code/Script.h"
#include "runtime/interpreter/Breakpoints.h"
#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/CodeListing.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/VMDebug.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/ObjectBase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using harness::GameHarness;
using harness::Value;

// The order must be that of game.scripts in DebugGame, because each value is used as an index by
// Script_GetByIndex.
enum Script { INNER, OUTER, STORES, LONG_LOOP, MANY_WORDS };

BytecodeGame DebugGame(int32_t majorVersion = 2) {
    BytecodeGame game;
    game.majorVersion = majorVersion;
    std::ostringstream words;
    // Both instructions are 4 bytes long, so the script has 300 instruction starts, more than the
    // breakpoint table has slots.
    for (int i = 0; i < 150; ++i) words << "push.i.e 1\npopz.i\n";
    game.scripts = {
        {"inner", R"(
            .pos 0
            push.i 1
            pop.v.i global.a
            .pos 7
            push.i 2
            pop.v.i global.b
        )"},
        {"outer", R"(
            .pos 0
            push.i 1
            pop.v.i global.first
            .pos 7
            call.i $inner 0
            popz.v
            .pos 16
            push.i 3
            pop.v.i global.last
        )"},
        {"stores", R"(
            push.d 2.5
            pop.v.d global.k
            push.i 1
            pop.v.i global.after
        )"},
        {"long_loop", R"(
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
        {"many_words", words.str()},
    };
    game.sources = {
        {"gml_Script_inner", "a = 1;\nb = 2;\n"},
        {"gml_Script_outer", "x = 1;\ninner();\ny = 3;\n"},
    };
    return game;
}

CCode* CodeOf(Script script) { return Script_GetByIndex(script)->code; }

// The offset counts bytes from the start of the script's code. In stores, push.d takes bytes 0 to
// 11, a word and an 8-byte operand, so offset 12 is the pop into global.k that the tests break on.
uint8_t* Address(Script script, int32_t offset) { return const_cast<uint8_t*>(CodeOf(script)->bytecode->bytes) + offset; }
uint64_t AddressValue(Script script, int32_t offset) { return uint64_t(reinterpret_cast<uintptr_t>(Address(script, offset))); }
uint32_t WordAt(Script script, int32_t offset) { return Bytecode_Load<uint32_t>(Address(script, offset)); }

void Execute(Script script) {
    Exception_GuardEntry([&] { VM_Execute(CodeOf(script), g_GlobalObject, g_GlobalObject, nullptr, nullptr, 0, nullptr); });
}

class DebugLoop : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game_.boot()); }

    // The file is declared before the game, whose options take its path: members are built in this
    // order and destroyed in reverse.
    BytecodeGameFile file_{DebugGame()};
    GameHarness game_{harness::Options(file_.path())};
};

TEST_F(DebugLoop, BreakpointTableKeepsOneEntryPerInstructionOfLoadedCode) {
    FakeDebugger debugger;
    // Read before any breakpoint is written, so this is the real instruction word that each
    // restore has to bring back.
    const uint32_t original = WordAt(STORES, 12);
    // The same address twice: one entry, and the word it first replaced.
    VM_AddBreakpoint(AddressValue(STORES, 12), 0, nullptr);
    VM_InsertBreakpoints();
    EXPECT_EQ(WordAt(STORES, 12), VM_BREAKPOINT_WORD);
    // This add meets the breakpoint word in the code. If it recorded what it reads there, the
    // restore below would write VM_BREAKPOINT_WORD back instead of the original.
    VM_AddBreakpoint(AddressValue(STORES, 12), 0, nullptr);
    EXPECT_EQ(VM_BreakpointCount(), 1);
    VM_RestoreBreakpoints();
    EXPECT_EQ(WordAt(STORES, 12), original);

    // Inside an operand, between words, past the end, outside every buffer: ignored.
    uint32_t local = 0;
    // The code of stores is 36 bytes long: 12 for push.d and 8 for each of the other three. Offset
    // 4 is the double's operand, 13 is no word boundary and 40 lies past the end.
    for (const uint64_t address : {AddressValue(STORES, 4), AddressValue(STORES, 13), AddressValue(STORES, 40),
                                   uint64_t(reinterpret_cast<uintptr_t>(&local)), uint64_t(0xFFFFFFFFu)})
        VM_AddBreakpoint(address, 0, nullptr);
    // A condition longer than the limit.
    const std::vector<uint8_t> longCondition(VM_CONDITION_LIMIT + 1, 0);
    // Offset 0 is a valid instruction start without a breakpoint, so only the length can keep the
    // count at 1.
    VM_AddBreakpoint(AddressValue(STORES, 0), uint32_t(longCondition.size()), longCondition.data());
    EXPECT_EQ(VM_BreakpointCount(), 1);

    // A removed breakpoint leaves the replaced word once the next poll restored first.
    VM_InsertBreakpoints();
    VM_RestoreBreakpoints();
    VM_RemoveBreakpoint(AddressValue(STORES, 12));
    VM_InsertBreakpoints();
    EXPECT_EQ(WordAt(STORES, 12), original);
    EXPECT_EQ(VM_BreakpointCount(), 0);

    // Dropped while its word is in the code (a pause that restored nothing first): no slot would
    // remember the replaced word, so it goes back at once.
    VM_AddBreakpoint(AddressValue(STORES, 12), 0, nullptr);
    VM_InsertBreakpoints();
    VM_RemoveBreakpoint(AddressValue(STORES, 12));
    EXPECT_EQ(WordAt(STORES, 12), original);
    VM_AddBreakpoint(AddressValue(STORES, 12), 0, nullptr);
    VM_InsertBreakpoints();
    VM_ClearBreakpoints();
    EXPECT_EQ(WordAt(STORES, 12), original);

    // 256 slots: a 257th breakpoint is ignored.
    for (int32_t i = 0; i < VM_BREAKPOINT_SLOTS + 1; ++i) VM_AddBreakpoint(AddressValue(MANY_WORDS, i * 4), 0, nullptr);
    // The slots were emptied above, so the adds at bytes 0 to 1020 fill all of them and the one at
    // byte 1024 finds none. A breakpoint added without a condition still gives a non-null pointer
    // here; null means that the address has no breakpoint.
    EXPECT_EQ(VM_BreakpointCount(), VM_BREAKPOINT_SLOTS);
    EXPECT_EQ(VM_BreakpointCondition(Address(MANY_WORDS, VM_BREAKPOINT_SLOTS * 4)), nullptr);
    EXPECT_NE(VM_BreakpointCondition(Address(MANY_WORDS, (VM_BREAKPOINT_SLOTS - 1) * 4)), nullptr);
}

TEST_F(DebugLoop, ABreakpointPausesOnceRunsTheReplacedInstructionAndIsWrittenBack) {
    {
        // The scope ends the debugger before the second run: its destructor puts the replaced word
        // back and switches the debug loop off.
        FakeDebugger debugger;
        // Set before the code's first run: its threaded form is built over the breakpoint word.
        VM_AddBreakpoint(AddressValue(STORES, 12), 0, nullptr);
        VM_InsertBreakpoints();
        Execute(STORES);
        // One stop only: when the run resumes, the replaced instruction must execute without
        // pausing on the same word again.
        EXPECT_EQ(g_FakeLink.stops, (std::vector<Stop>{{"gml_Script_stores", 12}}));
        EXPECT_EQ(game_.global("k").Number(), 2.5);
        EXPECT_EQ(game_.global("after").Number(), 1);
        EXPECT_EQ(WordAt(STORES, 12), VM_BREAKPOINT_WORD);
    }
    // Without the debugger the threaded form runs the real instruction there.
    game_.call("variable_global_set", {Value::Of(std::string("k")), Value::Of(0)});
    Execute(STORES);
    // The global was set to 0 after the first run, so 2.5 can only come from the store of this
    // run.
    EXPECT_EQ(game_.global("k").Number(), 2.5);
    EXPECT_EQ(game_.global("after").Number(), 1);
}

// A value must be above 0.5 to pause: 0.5 itself and 0 run on, 0.75 stops. A condition that fails
// to run pauses whatever its value, as the last case shows with 0. The store into k happens either
// way.
TEST_F(DebugLoop, AConditionDecidesWhetherTheBreakpointPauses) {
    const struct {
        bool runs;
        double value;
        bool pauses;
    } cases[] = {{true, 0.5, false}, {true, 0, false}, {true, 0.75, true}, {false, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "runs " << c.runs << " value " << c.value);
        FakeDebugger debugger;
        g_FakeLink.conditionRuns = c.runs;
        g_FakeLink.conditionValue = c.value;
        // The fake hook ignores these bytes and answers from conditionRuns and conditionValue;
        // they only make the condition non-empty.
        const uint8_t condition[] = {1, 2, 3, 4};
        VM_AddBreakpoint(AddressValue(STORES, 12), sizeof condition, condition);
        VM_InsertBreakpoints();
        Execute(STORES);
        EXPECT_EQ(g_FakeLink.conditions, 1);
        EXPECT_EQ(g_FakeLink.stops.size(), c.pauses ? 1u : 0u);
        EXPECT_EQ(game_.global("k").Number(), 2.5);
    }
}

// The newerProtocol hook answers with the version2 flag of the game data. With major version 1 the
// condition is not evaluated at all, so the value 0, which would let a newer game run on, has no
// effect.
TEST(DebugLoopVersion1, ABreakpointOfTheOlderDataAlwaysPauses) {
    BytecodeGameFile file(DebugGame(1));
    GameHarness game(harness::Options(file.path()));
    ASSERT_TRUE(game.boot());
    FakeDebugger debugger;
    g_FakeLink.conditionValue = 0;
    const uint8_t condition[] = {1, 2, 3, 4};
    VM_AddBreakpoint(AddressValue(STORES, 12), sizeof condition, condition);
    VM_InsertBreakpoints();
    Execute(STORES);
    EXPECT_EQ(g_FakeLink.conditions, 0);
    EXPECT_EQ(g_FakeLink.stops.size(), 1u);
}

TEST_F(DebugLoop, StepsStopAtTheNextLineOverCallsOrInTheCaller) {
    const struct {
        const char* name;
        std::vector<int32_t> plan;
        std::vector<Stop> stops;
    } cases[] = {
        {"into",
         {0, 0, 0, 0, 0, -1},
         {{"gml_Script_outer", 1},
          {"gml_Script_outer", 2},
          {"gml_Script_inner", 1},
          {"gml_Script_inner", 2},
          {"gml_Script_outer", 2},
          {"gml_Script_outer", 3}}},
        {"over", {1, 1, -1}, {{"gml_Script_outer", 1}, {"gml_Script_outer", 2}, {"gml_Script_outer", 3}}},
        {"out",
         {0, 0, 2, -1},
         {{"gml_Script_outer", 1}, {"gml_Script_outer", 2}, {"gml_Script_inner", 1}, {"gml_Script_outer", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDebugger debugger;
        g_FakeLink.plan = c.plan;
        VM_BreakRequest = true;
        Execute(OUTER);
        EXPECT_EQ(g_FakeLink.stops, c.stops);
        EXPECT_FALSE(VM_BreakRequest) << "breaking ends the pause request";
        for (const char* name : {"first", "a", "b", "last"}) EXPECT_EQ(game_.global(name).IsUndefined(), false) << name;
        EXPECT_EQ(game_.global("last").Number(), 3);
    }
}

// The lastPollTime hook returns the present time less pollAge, so 0 means that the link was polled
// just now, and 600000 that the half second is over.
TEST_F(DebugLoop, TheLinkIsPolledEvery20000InstructionsOnlyWhenHalfASecondHasPassed) {
    // 2 instructions, then 10000 rounds of 8: 80002 instructions, three of them past 20000 since
    // the counter last started.
    {
        FakeDebugger debugger;
        g_FakeLink.pollAge = 0;
        Execute(LONG_LOOP);
        EXPECT_EQ(g_FakeLink.updates, 0);
    }
    {
        FakeDebugger debugger;
        g_FakeLink.pollAge = 600000;
        Execute(LONG_LOOP);
        EXPECT_EQ(g_FakeLink.updates, 3);
        // The counter has to pass 20000, so each poll takes 20001 instructions. Three polls use
        // 60003 and leave 19999; a fourth would need 80004.
        EXPECT_EQ(VM_DebugInstructionCount, 80002u - 3 * 20001u);
    }
}

}  // namespace

namespace {

constexpr char kStepName[] = "gml_Object_obj_bytecode_Step_0";

// A step event whose second line reads a member of undefined, with its source text.
BytecodeGame ErrorGame() {
    BytecodeGame game;
    game.stepCode = R"(
        .pos 0
        push.i 1
        pop.v.i global.fine
        .pos 12
        push.v arg.argument5
        push.v stacktop.hp
        pop.v.v global.value
    )";
    game.sources = {{kStepName, "fine = 1;\nvalue = argument5.hp;\n"}};
    return game;
}

// Walks the linked list of code objects, passing over those without a name. Returns the first
// match, or nullptr, which the caller has to check.
CCode* CodeNamed(const char* name) {
    for (CCode* code = Code_List.head; code; code = code->next) {
        if (code->name && std::string(code->name) == name) return code;
    }
    return nullptr;
}

TEST(InterpretedErrors, NameTheSourceLineOfTheInstructionThatFailed) {
    BytecodeGameFile file(ErrorGame());
    GameHarness game(harness::Options(file.path()));
    ASSERT_TRUE(game.boot());
    CCode* step = CodeNamed(kStepName);
    ASSERT_NE(step, nullptr);
    ASSERT_NE(step->debugCopy, nullptr);
    ASSERT_NE(step->sourceText, nullptr);

    const std::string where = std::string(" at ") + kStepName + " (line 2) - value = argument5.hp;\n";
    try {
        // Called without Exception_GuardEntry, so that the exception itself reaches the catch
        // below.
        VM_Execute(step, g_GlobalObject, g_GlobalObject, nullptr, nullptr, 0, nullptr);
        ADD_FAILURE() << "the read of a member of undefined raised nothing";
    } catch (const TVOVLException& exception) {
        const Value error(&exception.value);
        EXPECT_EQ(game.call("variable_struct_get", {error, Value::Of(std::string("line"))}).Number(), 2);
        const std::string longMessage = game.call("variable_struct_get", {error, Value::Of(std::string("longMessage"))}).Text();
        EXPECT_NE(longMessage.find(where), std::string::npos) << longMessage;
    }
}

TEST(InterpretedErrorsDeathTest, AnUncaughtErrorInTheEventReportsItsSourceLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    BytecodeGameFile file(ErrorGame());
    GameHarness game(harness::Options(file.path()));
    ASSERT_TRUE(game.boot());
    // The pattern is matched against the child's standard error, so the console is sent there
    // first. The predicate accepts any exit status: the text alone decides.
    EXPECT_EXIT(
        {
            ConsoleToStandardError();
            game.run(1);
        },
        [](int) { return true; }, "for object obj_bytecode:.*\n at gml_Object_obj_bytecode_Step_0 \\(line 2\\) - value = argument5\\.hp;");
}

}  // namespace

namespace {

// The listing lines of a script, with the address column masked.
BytecodeGame ListingGame() {
    BytecodeGame game;
    game.scripts = {{"listed", R"(
        push.i.e 7
        push.s "hi"
        call.i $abs 1
        pop.v.v global.name
        b done
    done:
        pushac
    )"}};
    return game;
}

std::string Hex(const uint8_t* bytes, size_t count) {
    std::string text;
    char pair[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

TEST(CodeListing, EachInstructionIsOneLineOfBytesNameAndOperand) {
    BytecodeGameFile file(ListingGame());
    GameHarness game(harness::Options(file.path()));
    ASSERT_TRUE(game.boot());
    const VMBuffer* code = Script_GetByIndex(0)->code->bytecode;
    TErrStreamConsole console;
    Code_ListBuffer(code, &console);
    std::vector<std::string> lines;
    std::istringstream text(console.text);
    for (std::string line; std::getline(text, line);) {
        // The 8 digits after the bracket are an address, which can differ from run to run, so they
        // are masked. The size check keeps line[0] and the replacement inside the line.
        ASSERT_GT(line.size(), 10u);
        EXPECT_EQ(line[0], '[');
        lines.push_back(line.replace(1, 8, "XXXXXXXX"));
    }
    // The operands' bytes hold what the loader resolved: the string's index, the builtin's id and
    // the variable's reference.
    const std::string string = Hex(code->bytes + 8, 4), builtin = Hex(code->bytes + 16, 4), variable = Hex(code->bytes + 24, 4);
    // Words appear as little-endian bytes, and an operand follows its 4-byte word: push.s at 4 has
    // its operand at 8, call.i at 12 has it at 16. The branch at 0x1c holds a distance of 1,
    // counted in words, so its target is 0x1c + 4 = 0x20.
    const std::vector<std::string> expected = {
        "[XXXXXXXX] 00000000 : 07000f84      push.i.e  7",
        "[XXXXXXXX] 00000004 : 000006c0" + string + "push.s  \"hi\"",
        "[XXXXXXXX] 0000000c : 010002d9" + builtin + "call.i  abs",
        "[XXXXXXXX] 00000014 : fbff5545" + variable + "pop.v.v $name$",
        "[XXXXXXXX] 0000001c : 010000b6      b         0x00000020",
        "[XXXXXXXX] 00000020 : fcffffff      pushac    -4",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
