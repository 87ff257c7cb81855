/*
 * Checks that a thrown value reaches the right catch, that a finally runs on the way, and that a
 * throw without a handler ends the game. Caught wraps a body of assembly in a try block, and
 * TryGame puts such blocks into the global code and the scripts. The fixture's two Expect methods
 * run the scripts by index and read the globals that the catches filled. Both fixtures share these
 * methods, one with the plain loop and one with a debugger present.
 */
#include "support/BytecodeGame.h"
#include "interpreter/FakeDebugger.h"
#include "interpreter/InterpreterTestSupport.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using harness::GameHarness;
using harness::Value;

// A try block around the body whose catch stores the thrown value into the global.
std::string Caught(const std::string& body, const std::string& global) {
    // The hook takes the finally's address, pushed first, and the catch's, with -1 for a part the
    // block lacks. At the catch label the thrown value lies on the stack, ready for the pop. Both
    // ways out meet at done and leave 1, which tells a test that the script ran on after the
    // block.
    return R"(
        push.i -1
        conv.i.v
        push.i @catch
        conv.i.v
        call.i $@@try_hook@@ 2
        popz.v
    )" + body + R"(
        call.i $@@try_unhook@@ 0
        popz.v
        b done
    catch:
        pop.v.v global.)" + global + R"(
        call.i $@@try_unhook@@ 0
        popz.v
        call.i $@@finish_catch@@ 0
        popz.v
    done:
        push.i 1
        conv.i.v
    )";
}

const char* const kThrow = R"(
    push.s "thrown"
    conv.s.v
    call.i $@@throw@@ 1
    popz.v
)";

// A block with only a finally, which notes that it ran and passes the exception on.
const char* const kFinallyAroundThrow = R"(
    push.i @finally
    conv.i.v
    push.i -1
    conv.i.v
    call.i $@@try_hook@@ 2
    popz.v
    push.s "again"
    conv.s.v
    call.i $@@throw@@ 1
    popz.v
    call.i $@@try_unhook@@ 0
    popz.v
finally:
    popz.v
    call.i $@@try_unhook@@ 0
    popz.v
    push.i 1
    pop.v.i global.finally_ran
    call.i $@@finish_finally@@ 0
    popz.v
)";

// The order is that of game.scripts. THROWER must stay first, because catch_nested calls it by the
// fixed number 100000.
enum Script { THROWER, CATCH_OWN, CATCH_CALLEE, CATCH_NESTED, FINALLY, UNCAUGHT };

BytecodeGame TryGame() {
    BytecodeGame game;
    // This block throws while the game boots, so the global "caught" is filled before a test body
    // starts.
    game.globalCode = {Caught(kThrow, "caught")};
    game.scripts = {
        {"thrower", kThrow},
        {"catch_own", Caught(kThrow, "caught_own")},
        {"catch_callee", Caught("call.i $thrower 0\npopz.v\n", "caught_callee")},
        {"catch_nested", Caught("push.i 100000\nconv.i.v\ncall.i $script_execute 1\npopz.v\n", "caught_nested")},
        {"finally", Caught(kFinallyAroundThrow, "caught_after_finally")},
        {"uncaught", kThrow},
    };
    return game;
}

class TryCatch : public ::testing::Test {
protected:
    explicit TryCatch(bool debugLoop = false) {
        // Runs after game_ is constructed but before SetUp boots it, so the debugger is there when
        // the code starts.
        if (debugLoop) debugger_.emplace();
    }

    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_TRUE(game_.boot());
    }

    void ExpectThrownValuesReachTheirCatch() {
        EXPECT_EQ(game_.global("caught").Text(), "thrown");
        // The throw comes from the same script, from a script called directly, and from one called
        // through script_execute, where the exception has to cross a builtin.
        const struct {
            Script script;
            const char* global;
        } cases[] = {
            {CATCH_OWN, "caught_own"},
            {CATCH_CALLEE, "caught_callee"},
            {CATCH_NESTED, "caught_nested"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.global);
            EXPECT_EQ(RunScript({Value::Of(100000 + double(c.script))}).Number(), 1);
            EXPECT_EQ(game_.global(c.global).Text(), "thrown");
        }
    }

    void ExpectFinallyRunsAndPassesTheExceptionOn() {
        EXPECT_EQ(RunScript({Value::Of(100000 + double(FINALLY))}).Number(), 1);
        EXPECT_EQ(game_.global("finally_ran").Number(), 1);
        EXPECT_EQ(game_.global("caught_after_finally").Text(), "again");
    }

    // Declared first, so it is destroyed last and outlives the game.
    std::optional<FakeDebugger> debugger_;
    BytecodeGameFile file_{TryGame()};
    GameHarness game_{harness::Options(file_.path())};
};

using TryCatchDeathTest = TryCatch;

// The same programs through the debug loop.
class TryCatchInTheDebugLoop : public TryCatch {
protected:
    TryCatchInTheDebugLoop() : TryCatch(true) {}
};

TEST_F(TryCatch, ThrownValuesReachTheCatchOfTheirTryBlock) { ExpectThrownValuesReachTheirCatch(); }

TEST_F(TryCatch, FinallyRunsAndPassesTheExceptionOn) { ExpectFinallyRunsAndPassesTheExceptionOn(); }

TEST_F(TryCatchInTheDebugLoop, ThrownValuesReachTheCatchOfTheirTryBlock) { ExpectThrownValuesReachTheirCatch(); }

TEST_F(TryCatchInTheDebugLoop, FinallyRunsAndPassesTheExceptionOn) { ExpectFinallyRunsAndPassesTheExceptionOn(); }

TEST_F(TryCatchDeathTest, AnUncaughtThrowIsReportedAndEndsTheGame) {
    EXPECT_EXIT(
        {
            ConsoleToStandardError();
            RunScript({Value::Of(100000 + double(UNCAUGHT))});
        },
        ::testing::ExitedWithCode(1), "Unable to find a handler for exception thrown");
}

}  // namespace
