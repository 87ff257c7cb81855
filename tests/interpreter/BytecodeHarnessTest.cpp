/*
 * Boots small bytecode games through the harness and checks what their code leaves behind:
 * variables, return values and trace lines. PickGame describes the game, BytecodeGameFile writes
 * it to disk, and GameHarness loads it, so the file object has to outlive the boot.
 */
#include "support/BytecodeGame.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using harness::GameHarness;
using harness::Value;

// Script 0 "pick" (two arguments) leaves its second argument on the stack and runs off its end.
BytecodeGame PickGame() {
    BytecodeGame game;
    game.globalCode = {R"(
        push.i 1
        pop.v.i global.ready
    )"};
    game.scripts = {{"pick", "push.v arg.argument1\n", 2, 0}};
    // For self.a[] the value 7 is pushed first and the index 3 on top of it, so a[3] becomes 7.
    // The 42 passes through a local before it reaches self.x.
    game.createCode = R"(
        push.i 100
        pop.v.i self.hp
        push.d 2.5
        pop.v.d self.total
        push.i 7
        push.i 3
        pop.v.i self.a[]
        push.i 42
        pop.v.i local.tmp
        push.v local.tmp
        pop.v.v self.x
    )";
    return game;
}

TEST(BytecodeHarness, GlobalAndCreateCodeSetWhatTheyName) {
    BytecodeGameFile file(PickGame());
    GameHarness game(harness::Options(file.path()));
    ASSERT_TRUE(game.boot());
    EXPECT_EQ(game.global("ready").Number(), 1);
    const std::vector<int> ids = game.instances("obj_bytecode");
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(game.var(ids[0], "hp").Number(), 100);
    EXPECT_EQ(game.var(ids[0], "total").Number(), 2.5);
    EXPECT_EQ(game.var(ids[0], "x").Number(), 42);
    EXPECT_EQ(game.call("array_get", {game.var(ids[0], "a"), Value::Of(3)}).Number(), 7);
    // Setting index 3 alone makes the array 3 + 1 = 4 entries long.
    EXPECT_EQ(game.call("array_length", {game.var(ids[0], "a")}).Number(), 4);
}

TEST(BytecodeHarness, ScriptAndMethodReturnWhatTheyLeaveOnTop) {
    BytecodeGameFile file(PickGame());
    GameHarness game(harness::Options(file.path()));
    ASSERT_TRUE(game.boot());
    // Script 0 is addressed as 100000, and the second script of the next test as 100001. Called
    // from outside bytecode, the script gives back the value left on top.
    EXPECT_EQ(game.call("script_execute", {Value::Of(100000), Value::Of(2), Value::Of(3)}).Number(), 3);

    const Value method = game.call("method", {Value::Of(-16), Value::Of(100000)});
    // Stored as a global, the method can be called by name like a script.
    game.call("variable_global_set", {Value::Of(std::string("pick_method")), method});
    EXPECT_EQ(game.call("pick_method", {Value::Of(2), Value::Of(3)}).Number(), 3);
}

TEST(BytecodeHarness, TracingLogsEveryRunAndScriptCall) {
    BytecodeGame game = PickGame();
    game.scripts.push_back({"calls_pick", "push.i 3\nconv.i.v\npush.i 2\nconv.i.v\ncall.i $pick 2\n"});
    BytecodeGameFile file(game);
    harness::Options options(file.path());
    options.arguments = {"-trace"};
    GameHarness harness(options);
    ASSERT_TRUE(harness.boot());
    // pick runs off its end: its caller gets 0.
    EXPECT_EQ(harness.call("script_execute", {Value::Of(100001)}).Number(), 0);
    // The lines are joined without separators, so a text split over two console entries is still
    // found.
    std::string console;
    for (const std::string& line : harness.console()) console += line;
    auto logged = [&console](const std::string& text) { return console.find(text) != std::string::npos; };
    EXPECT_TRUE(logged("script = gml_GlobalScript_0"));
    EXPECT_TRUE(logged("script = gml_Script_calls_pick"));
    EXPECT_TRUE(logged("script call = pick"));
}

}  // namespace
