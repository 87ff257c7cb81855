#include "support/BytecodeGame.h"
#include "interpreter/InterpreterTestSupport.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

namespace {

using harness::Value;

// Code that never reaches its locals runs without a locals object; code that reaches them in any
// way keeps one, and every call sees its own locals, also where a returned call's object is made
// again for the next.
BytecodeGame LocalsGame() {
    BytecodeGame game;
    game.scripts = {
        {"plus_one", "push.v arg.argument0\npush.i 1\nadd.i.v\nret.v\n", 1},
        // argument0 kept in a local across a call of plus_one: 2 * argument0 + 1.
        {"keeps_local_across_call", R"(
            push.v arg.argument0
            pop.v.v local.kept
            push.v arg.argument0
            call.i $plus_one 1
            push.v local.kept
            add.v.v
            ret.v
        )", 1},
        // The local's scope is taken from the stack.
        {"local_by_stack_scope", R"(
            push.v arg.argument0
            push.i -7
            pop.v.v stack.kept
            push.i -7
            push.v stack.kept
            ret.v
        )", 1},
        // argument0 + ... + 1, each call keeping its own argument in a local over its inner call.
        {"sums_down", R"(
            push.v arg.argument0
            pop.v.v local.k
            push.v local.k
            push.i 0
            set.i.v 6
            bf zero
            push.v local.k
            push.i 1
            sub.i.v
            call.i $sums_down 1
            push.v local.k
            add.v.v
            ret.v
        zero:
            push.i 0
            conv.i.v
            ret.v
        )", 1},
        // An element of a local array.
        {"local_element", R"(
            push.v arg.argument0
            push.i 3
            pop.v.v local.list[]
            push.i 3
            push.v local.list[]
            ret.v
        )", 1},
    };
    return game;
}

TEST(CallLocals, CodeRunsWithLocalsExactlyWhereItReachesThem) {
    BytecodeGameFile file(LocalsGame());
    harness::GameHarness game(harness::Options(file.path()));
    ASSERT_TRUE(game.boot());
    struct Case {
        int32_t script;
        double expected;  // for argument 20
    };
    const Case cases[] = {{0, 21}, {1, 41}, {2, 20}, {3, 210}, {4, 20}};
    // The first run of each builds its threaded form, the second runs by it.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "script " << c.script << ", round " << round);
            EXPECT_EQ(RunScript({Value::Of(100000 + c.script), Value::Of(20)}).Number(), c.expected);
        }
    }
}

}  // namespace
