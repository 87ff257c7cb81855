/*
 * Runs short assembly scripts in a booted game and checks what single stack instructions leave
 * behind. EdgeGame builds the scripts, a Script enumerator picks one, and Run calls it through
 * script_execute with the given arguments. A test reads the outcome from the value the script
 * leaves on its stack or from globals the script stored. Accesses that fail end the process, so
 * these run in a death test that matches the exit code and the text.
 */
#include "support/BytecodeGame.h"
#include "interpreter/InterpreterTestSupport.h"
#include "support/GameHarness.h"

#include "runtime/code/RuntimeChecks.h"

#include <gtest/gtest.h>

namespace {

using harness::GameHarness;
using harness::Value;

// Scripts by index, each run on its own through script_execute.
enum Script {
    // Each enumerator's number is the index of its script in EdgeGame's list, so both must keep
    // the same order.
    READ_ARGUMENT3,
    WRITE_ARGUMENT3,
    READ_UNSET_VARIABLE,
    READ_UNSET_LOCAL,
    CHECK_INDEX_31999,
    CHECK_INDEX_32000,
    STORE_KINDS,
    DUPLICATE,
    STATICS,
    READ_THROUGH_UNDEFINED,
    STORE_MEMBER,
    DELETE_MEMBER,
};

BytecodeGame EdgeGame() {
    BytecodeGame game;
    // Runs at boot and leaves "ab" in s1 and "cd" in s2, which the duplicate script reads.
    game.globalCode = {R"(
        push.s "ab"
        pop.v.s global.s1
        push.s "cd"
        pop.v.s global.s2
    )"};
    game.scripts = {
        {"read_argument3", "push.v arg.argument3\n"},
        {"write_argument3", "push.i 1\npop.v.i arg.argument3\n"},
        {"read_unset_variable", "push.v local.never\n"},
        {"read_unset_local", "push.l.v local.never\n"},
        {"check_index_31999", "push.i 31999\nchkindex\nconv.i.v\n"},
        {"check_index_32000", "push.i 32000\nchkindex\nconv.i.v\n"},
        {"store_kinds", R"(
            push.i 7
            pop.v.i global.from_int
            push.l 5
            pop.v.l global.from_int64
            push.l 6
            pop.i.l global.real_from_int64
        )"},
        {"duplicate", R"(
            push.v global.s1
            push.v global.s2
            dup.v 1
            pop.v.v global.c1
            pop.v.v global.c2
            pop.v.v global.c3
            pop.v.v global.c4
        )"},
        {"statics", R"(
            isstaticok
            conv.i.v
            pop.v.v global.before
            setstatic
            isstaticok
            conv.i.v
            pop.v.v global.after
        )"},
        {"read_through_undefined", "push.v arg.argument5\npush.v stacktop.hp\n"},
        // A keyed store puts a member, a keyed delete takes it away again.
        {"store_member", "push.s \"stored\"\npush.v arg.argument1\npush.v arg.argument0\npop.v.s keyed.x\n"},
        {"delete_member", "push.v arg.argument1\npush.v arg.argument0\npop.v.~ keyed.x\nconv.i.v\n"},
    };
    return game;
}

class StackInstructions : public ::testing::Test {
protected:
    void SetUp() override {
        // In this style the child process starts the test program anew and runs the test from its
        // beginning, so it boots a game of its own.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_TRUE(game_.boot());
    }
    // The switch is global, so a test that sets it would otherwise change how later tests read bad
    // references.
    void TearDown() override { VM_BadReferencesIgnored = false; }

    // Script references start at 100000: STORE_KINDS is 6, so script_execute gets 100006 first and
    // the script's own arguments after it.
    Value Run(Script script, std::initializer_list<Value> args = {}) {
        std::vector<Value> values = {Value::Of(100000 + script)};
        values.insert(values.end(), args);
        return RunScript(values);
    }

    // Declared before game_, which is built from this file's path and destroyed before the file
    // is.
    BytecodeGameFile file_{EdgeGame()};
    GameHarness game_{harness::Options(file_.path())};
};

using StackInstructionsDeathTest = StackInstructions;

// Two arguments fill argument0 and argument1, so argument3 lies past them; reading it gives
// undefined, while writing it is fatal in the death test below.
TEST_F(StackInstructions, AnArgumentPastTheCallsReadsUndefined) {
    EXPECT_TRUE(Run(READ_ARGUMENT3, {Value::Of(1), Value::Of(2)}).IsUndefined());
}

TEST_F(StackInstructions, ChkindexLetsTheLastIndexPass) { EXPECT_EQ(Run(CHECK_INDEX_31999).Number(), 31999); }

// An int popped as a variable becomes a real, an int64 popped as a variable stays an int64, and an
// int64 popped with the i type becomes a real.
TEST_F(StackInstructions, PopsStoreTheKindTheirTypesGive) {
    Run(STORE_KINDS);
    EXPECT_EQ(Value_Kind(game_.global("from_int").Raw()), VALUE_REAL);
    EXPECT_EQ(game_.global("from_int").Number(), 7);
    EXPECT_EQ(Value_Kind(game_.global("from_int64").Raw()), VALUE_INT64);
    EXPECT_EQ(game_.global("from_int64").Raw()->v64, 5);
    EXPECT_EQ(Value_Kind(game_.global("real_from_int64").Raw()), VALUE_REAL);
    EXPECT_EQ(game_.global("real_from_int64").Number(), 6);
}

// The operand 1 copies two values, so the stack holds ab, cd, ab, cd. The pops take them from the
// top, which gives c1 "cd", c2 "ab", c3 "cd" and c4 "ab".
TEST_F(StackInstructions, DupCopiesTheTopValuesWithReferencesOfTheirOwn) {
    Run(DUPLICATE);
    EXPECT_EQ(game_.global("c1").Text(), "cd");
    EXPECT_EQ(game_.global("c2").Text(), "ab");
    EXPECT_EQ(game_.global("c3").Text(), "cd");
    EXPECT_EQ(game_.global("c4").Text(), "ab");
    // Each variable holds one count of the text besides the test's own copy.
    EXPECT_EQ(game_.global("s1").Raw()->str->refs, 4);
}

TEST_F(StackInstructions, IsstaticokAnswersWhetherSetstaticRan) {
    Run(STATICS);
    EXPECT_EQ(game_.global("before").Number(), 0);
    EXPECT_EQ(game_.global("after").Number(), 1);
}

TEST_F(StackInstructions, DeletingAStructsMemberRemovesItThroughItsHook) {
    const Value object = game_.call("json_parse", {Value::Of(R"({"b": 2})")});
    // The script pushes the text, then the key from argument1, then the container from argument0,
    // so the keyed pop finds the container on top.
    Run(STORE_MEMBER, {object, Value::Of("a")});
    EXPECT_EQ(game_.call("variable_struct_get", {object, Value::Of("a")}).Text(), "stored");
    EXPECT_EQ(Run(DELETE_MEMBER, {object, Value::Of("a")}).Number(), 1);
    EXPECT_TRUE(game_.call("variable_struct_get", {object, Value::Of("a")}).IsUndefined());
    EXPECT_EQ(game_.call("variable_struct_get", {object, Value::Of("b")}).Number(), 2);
    // A member it never had is deleted too; an array container deletes nothing.
    EXPECT_EQ(Run(DELETE_MEMBER, {object, Value::Of("never")}).Number(), 1);
    const Value array = game_.call("array_create", {Value::Of(2)});
    EXPECT_EQ(Run(DELETE_MEMBER, {array, Value::Of(0)}).Number(), 0);
}

// No arguments are passed, so argument5 is undefined and the member hp is read through it.
TEST_F(StackInstructions, IgnoredBadReferencesReadUndefinedQuietly) {
    VM_BadReferencesIgnored = true;
    EXPECT_TRUE(Run(READ_THROUGH_UNDEFINED).IsUndefined());
}

TEST_F(StackInstructionsDeathTest, FailedAccessesStopWithTheirTexts) {
    // The texts are regular expressions, hence the escaped marks. 32000 is the first index
    // refused, right after the 31999 that passes above.
    const struct {
        Script script;
        const char* text;
    } cases[] = {
        {WRITE_ARGUMENT3, "Pop :: Execution Error - Variable set failed argument3 - read only variable\\?"},
        {READ_UNSET_VARIABLE, "Variable .*\\.never\\([0-9]+, -2147483648\\) not set before reading it\\."},
        {READ_UNSET_LOCAL, "local variable never\\([0-9]+\\) not set before reading it\\."},
        {CHECK_INDEX_32000, "Array index must be < 32000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EXIT(
            {
                ConsoleToStandardError();
                Run(c.script, {Value::Of(1), Value::Of(2)});
            },
            ::testing::ExitedWithCode(255), c.text);
    }
}

}  // namespace
