#include "runtime/code/VariableNames.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ObjectBase.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using harness::Value;

constexpr int kPolyglot = 190;
constexpr int kUnbound = -16;

// One game's run: frames, the objects, values and methods that a run makes and caches (the text
// object, an audio bus and its members' results, an effect, an unbound method, a handler of
// uncaught exceptions), and a full collection that must find only live objects.
void PlayAndCollect() {
    harness::GameHarness game{harness::Options(GAME_DATA)};
    ASSERT_TRUE(game.boot());
    EXPECT_EQ(game.run(5), 5);
    EXPECT_EQ(game.call("str", {Value::Of("ui.menu.start")}).Text(), "Start");
    EXPECT_EQ(game.instances(kPolyglot).size(), 1u);
    const Value bus = game.call("audio_bus_create");
    EXPECT_FALSE(bus.IsUndefined());
    // More reads of a native member than the runtime keeps results of: each result is an array.
    const int32_t effects = Variable_Find("effects");
    for (int read = 0; read < 100; ++read) EXPECT_EQ(Value_Kind(bus.Raw()->object->GetMemberRef(effects)), VALUE_ARRAY);
    EXPECT_FALSE(game.call("audio_effect_create", {Value::Of(0)}).IsUndefined());
    // The game's own handler of uncaught exceptions ends with the game.
    EXPECT_TRUE(game.call("exception_unhandled_handler", {game.global("str")}).IsUndefined());
    const Value script = game.call("asset_get_index", {Value::Of("str")});
    EXPECT_FALSE(game.call("method", {Value::Of(kUnbound), script}).IsUndefined());
    game.call("gc_collect");
    EXPECT_EQ(game.run(3), 3);
    EXPECT_EQ(game.call("str", {Value::Of("ui.menu.start")}).Text(), "Start");
}

// The runner ends one game and starts the next in the same process (a chained game, a game
// change): nothing of the first game may be left for the second to use.
TEST(GameRestartTest, ASecondGameInTheProcessRunsAndCollectsLikeTheFirst) {
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        PlayAndCollect();
        if (HasFatalFailure()) return;
    }
}

// The bytes the process's heap holds for live blocks, after a full collection.
int64_t LiveBytes(harness::GameHarness& game) {
    game.call("gc_collect");
    int64_t used = 0;
    MemoryManager_GetMemoryInfo(&used, nullptr, nullptr);
    return used;
}

// A restart ends the game and starts it again from its first room in the same process: whatever
// the first run made goes with it, so ten restarts leave the heap where one left it.
TEST(GameRestartTest, RestartsHoldNoMoreMemoryThanTheFirst) {
    harness::GameHarness game{harness::Options(GAME_DATA)};
    ASSERT_TRUE(game.boot());
    // Into the main menu, where a restart from the keyboard or the debugger finds the game.
    constexpr int kFramesPerRun = 60;
    auto restart = [&] {
        game.call("game_restart");
        EXPECT_EQ(game.run(kFramesPerRun), kFramesPerRun);
    };
    EXPECT_EQ(game.run(kFramesPerRun), kFramesPerRun);
    restart();
    const int64_t first = LiveBytes(game);
    for (int pass = 0; pass < 10; ++pass) restart();
    const int64_t last = LiveBytes(game);
    // A run's surfaces alone are some 18 MB. The game's own particle types and lists still grow by
    // under a megabyte a restart.
    constexpr int64_t kSlackPerRestart = 2 << 20;
    EXPECT_LT(last - first, 10 * kSlackPerRestart) << "after the first restart: " << first << " bytes, after ten more: " << last;
}

}  // namespace
