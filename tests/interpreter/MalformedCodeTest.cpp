/*
 * Gives the runtime broken bytecode and checks how it is refused. One game holds a script for each
 * bad instruction, offset or count; each is started in a child process that must end with status
 * 255 and the expected text on standard error. Two further tests damage a code record or list a
 * code index that does not exist, and there the load itself must fail with a console line. The
 * last test loads code of format 14 and checks that it runs and that its opcodes are rewritten.
 */
#include "support/BytecodeGame.h"
#include "interpreter/InterpreterTestSupport.h"
#include "support/GameHarness.h"

#include "runtime/interpreter/CodeRecords.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

using harness::GameHarness;
using harness::Value;

// Code that the interpreter refuses before it runs, or stops while it runs, with VM_Error's text
// and exit status 255: the loop never reads outside the code or the stack.
struct Malformed {
    const char* name;
    const char* source;
    // Byte offset at which the run begins. With push.i 1 taking 8 bytes, a word and its operand, 4
    // falls inside the operand and 400 lies past the end.
    uint32_t startOffset;
    // A pattern searched for in the child's standard error, so a row can put .* where the text
    // varies.
    const char* text;
};

// Offsets in the texts are bytes, while a branch counts words from its own position: 0xB6000002 at
// 0 leads to 2 * 4 = 8, the operand of the push.i at 4, and 0xB6000010 leads to 16 * 4 = 64. The
// popenv at 36 follows three pairs of push.i (8 bytes) and conv (4 bytes). The low digits of
// 0xD9020003 ask for 3 arguments where one value was pushed.
const Malformed kMalformed[] = {
    {"unknown_opcode", ".word 0x01000000\n", 0, "Unknown instruction 01000000 at 0"},
    {"cut_operand", "push.i 1\n.word 0xC0020000\n", 0, "Instruction c0020000 at 8 runs past the end"},
    {"start_outside", "push.i 1\n", 400, "Start offset 400 is outside the code"},
    {"start_inside_operand", "push.i 1\n", 4, "Start offset 4 is outside the code"},
    {"branch_into_operand", ".word 0xB6000002\npush.i 5\n", 0, "Instruction at 0 in .* leads to 8, which is no instruction"},
    {"branch_past_end", ".word 0xB6000010\n", 0, "leads to 64, which is no instruction"},
    {"string_past_table", ".word 0xC0060000\n.word 999999\n", 0, "past the string table"},
    {"dup_past_base", "push.i 1\nconv.i.v\ndup.v 32767\n", 0, "Stack underflow"},
    {"pop_past_base", "popz.v\n", 0, "Stack underflow"},
    {"pop_count_past_base", "push.i 1\npop.v.i stack.x\n", 0, "Stack underflow"},
    // Counts and ids in the code are checked, never trusted.
    {"call_past_base", "push.i 1\nconv.i.v\n.word 0xD9020003\n.word 0\n", 0, "Stack underflow"},
    {"builtin_past_table", ".word 0xD9020000\n.word 99999\n", 0, "Call of builtin function 99999, past the"},
    {"popenv_without_pushenv", "push.i 1\nconv.i.v\npush.i 2\nconv.i.v\npush.i 3\nconv.i.v\n.word 0xBB000000\n", 0,
     "popenv at 36 in .* has no with-frame to end"},
    {"popenv_on_empty_stack", ".word 0xBB000000\n", 0, "Stack underflow"},
};

BytecodeGame MalformedGame() {
    BytecodeGame game;
    // A row's position in the table becomes its script's position, from which the test derives the
    // number 100000 + i.
    for (const Malformed& m : kMalformed) game.scripts.push_back({m.name, m.source, 0, 0, m.startOffset});
    // A script whose size is no whole number of words.
    game.scripts.push_back({"odd_size", "push.i 1\nconv.i.v\n"});
    // Offset 4 of a code record holds the bytecode's length; 6 replaces the real 12 bytes. This
    // game has no global code, so a script's position is also the index of its record.
    game.damage = [oddSize = uint32_t(std::size(kMalformed))](std::vector<uint8_t>& bytes) { SetU32(bytes, CodeRecordOffset(bytes, oddSize) + 4, 6); };
    return game;
}

class MalformedCode : public ::testing::Test {
protected:
    void SetUp() override {
        // The threadsafe style starts the test program anew for the child, which therefore goes
        // through SetUp and boots its own game before it reaches the statement.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_TRUE(game_.boot());
    }

    // Must stay above game_: members are built in the order of their declaration, and game_ takes
    // its path from here.
    BytecodeGameFile file_{MalformedGame()};
    GameHarness game_{harness::Options(file_.path())};
};

using MalformedCodeDeathTest = MalformedCode;

TEST_F(MalformedCodeDeathTest, EndsInTheInterpretersErrorAndStatus255) {
    for (size_t i = 0; i < std::size(kMalformed); ++i) {
        SCOPED_TRACE(kMalformed[i].name);
        EXPECT_EXIT(
            {
                ConsoleToStandardError();
                RunScript({Value::Of(100000 + double(i))});
            },
            ::testing::ExitedWithCode(255), kMalformed[i].text);
    }
    // The script appended after the table, hence the table's size as its position.
    EXPECT_EXIT(
        {
            ConsoleToStandardError();
            RunScript({Value::Of(100000 + double(std::size(kMalformed)))});
        },
        ::testing::ExitedWithCode(255), "is 6 bytes long, which is no whole number of instructions");
}

TEST(DamagedCodeRecords, ACutRecordFailsTheLoad) {
    // Each case overwrites one 32-bit field of record 0. As a signed number 0x80000000 is
    // negative, which puts the bytecode before the file's start.
    const struct {
        const char* name;
        uint32_t field;  // of the record
        uint32_t value;
    } cases[] = {
        {"bytecode longer than the file", 4, 0x7ffffff0},
        {"bytecode placed before the file", 12, 0x80000000},
        {"name outside the file", 0, 0xfffffff0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BytecodeGame game;
        game.globalCode = {"push.i 1\npop.v.i global.ran\n"};
        game.damage = [&c](std::vector<uint8_t>& bytes) { SetU32(bytes, CodeRecordOffset(bytes, 0) + c.field, c.value); };
        BytecodeGameFile file(game);
        GameHarness harness(harness::Options(file.path()));
        EXPECT_FALSE(harness.boot());
        const std::vector<std::string>& lines = harness.console();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("the chunk CODE could not be read") != std::string::npos;
        }));
    }
}

TEST(DamagedCodeRecords, ACodeIndexPastTheCodeChunkFailsTheLoad) {
    BytecodeGame game;
    game.globalCode = {"push.i 1\npop.v.i global.ran\n"};
    // The single piece of global code is record 0, so 1 is the first index past the end.
    game.moreGlobalIndices = {1};
    BytecodeGameFile file(game);
    GameHarness harness(harness::Options(file.path()));
    EXPECT_FALSE(harness.boot());
    const std::vector<std::string>& lines = harness.console();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("Code 1 is no script's global code") != std::string::npos; }));
}

TEST(LegacyCode, OpcodesBeforeFormat15AreRenumbered) {
    BytecodeGame game;
    game.formatVersion = 14;
    // Names of that layout are builtins or ids alone: the run shows in builtin variables. A
    // variable chunk of fewer than three records of that layout holds nothing.
    game.globalCode = {"push.i 5\npop.v.i builtin.score\npush.i 6\npop.v.i builtin.lives\npush.i 7\npop.v.i builtin.health\n"};
    // Never run: a comparison of kind 3, whose old opcode carried the kind.
    game.scripts = {{"compare", "set.i.i 3\n"}};
    BytecodeGameFile file(game);
    GameHarness harness(harness::Options(file.path()));
    ASSERT_TRUE(harness.boot());
    const struct {
        const char* name;
        double value;
    } builtins[] = {{"score", 5}, {"lives", 6}, {"health", 7}};
    // Booting has already run the global code, so the builtins hold their values without a script
    // call.
    for (const auto& b : builtins) {
        RValue value;
        Value_InitUnset(&value);
        Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find(b.name), ARRAY_NO_INDEX, &value);
        EXPECT_EQ(Value_ToReal(&value), b.value) << b.name;
        Value_Free(&value);
    }
    CodeRecord record;
    // Record 0 is the global code, which makes the script compare record 1.
    ASSERT_TRUE(CodeRecords_Get(1, &record));
    uint32_t word;
    std::memcpy(&word, record.bytes, 4);
    // The top byte 0x15 is the comparison's opcode after renumbering, and the 03 in bits 8 to 15
    // is the kind that the old opcode carried.
    EXPECT_EQ(word, 0x15220300u);
}

}  // namespace
