// The pause as a player meets it in a level, the menu switch, and the circle wipes that open every
// game room and close it after a death or a goal.
#include "game/PlayerRoom.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using harness::Value;

// kEscapeFrame has to name the same frame as the press in PauseLevel's input script, because the
// tests work out from it how many frames to run. The two wipe numbers are object indices, used
// both to find wipes and to create them.
constexpr int kLevelRoom = 18, kOpeningWipe = 261, kClosingWipe = 343, kEscapeFrame = 10;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// A level entered on frame 2 whose opening wipe stays, with Escape pressed on frame 10.
struct PauseLevel : PlayerRoom {
    PauseLevel() : PlayerRoom("frame 10 press VK_ESCAPE\n") {}

    // Leaves off at the end of frame 2: the room asked for after frame 1 is entered in the next
    // run. The seed is fixed before the first frame runs. Gives false when the boot fails or the
    // game is in another room.
    bool EnterWithWipe() {
        if (!game.boot()) return false;
        FixSeed(game);
        game.run(1);
        game.goto_room(kLevelRoom);
        game.run(1);
        return game.room() == kLevelRoom;
    }
    int Root() { return game.instances("obj_menu_pausemenu").at(0); }
    double Global(const char* name) { return game.global(name).Number(); }
    double Manager(const char* name) { return game.var(int(Global("manager")), name).Number(); }
    // Answers 0 for no wipe and also for two or more, so a caller that has ruled out 0 holds the
    // one opening wipe there is.
    int Wipe() {
        const std::vector<int> wipes = game.instances(kOpeningWipe);
        return wipes.size() == 1 ? wipes[0] : 0;
    }
};

TEST(PauseTest, EscapeInPlayPausesInThatStepAndTheWorldStandsStill) {
    PauseLevel level;
    ASSERT_TRUE(level.EnterWithWipe());
    // Two frames are already done, so 10 - 1 - 2 = 7 more end at frame 9; the single frame run
    // after that is the one that takes Escape.
    level.game.run(kEscapeFrame - 1 - 2);
    EXPECT_EQ(level.Global("pause"), 0);
    level.game.run(1);
    EXPECT_EQ(level.Global("menu_active"), 1);
    EXPECT_EQ(level.game.var(level.Root(), "active").Number(), 1);
    EXPECT_EQ(level.Global("pause"), 1);
    for (const char* counter : {"soul_counter", "gold_counter", "secret_key_counter"}) {
        EXPECT_EQ(level.Global(counter), 1) << counter;
    }
    EXPECT_EQ(level.Manager("darken_alpha"), 0.5);
    EXPECT_EQ(level.Manager("blur_steps"), 10);
    EXPECT_EQ(level.Manager("blur_sigma"), 0.2);
    // -4 is GameMaker's noone, so no request is waiting. At the end of this test the same field
    // keeps the root's id instead.
    EXPECT_EQ(level.game.var(level.Root(), "scheduled_source").Number(), -4) << "the root's passes ran in the step";

    const double tick = level.Global("game_tick");
    const int wipe = level.Wipe();
    ASSERT_NE(wipe, 0);
    const double wipeTimer = level.game.var(wipe, "timer").Number();
    level.game.run(30);
    EXPECT_EQ(level.Global("game_tick"), tick);
    EXPECT_EQ(level.game.var(wipe, "timer").Number(), wipeTimer) << "the wipe stands still too";

    // Paused twice is paused once; unpausing clears the dressing exactly.
    level.Call("scr_pause");
    EXPECT_EQ(level.Manager("darken_alpha"), 0.5);
    EXPECT_EQ(level.Manager("blur_steps"), 10);
    level.Call("scr_unpause");
    for (const char* field : {"darken_alpha", "blur_steps", "blur_sigma"}) EXPECT_EQ(level.Manager(field), 0) << field;
    for (const char* flag : {"pause", "soul_counter", "gold_counter", "secret_key_counter"}) {
        EXPECT_EQ(level.Global(flag), 0) << flag;
    }
    level.game.run(1);
    EXPECT_EQ(level.Global("game_tick"), tick + 1);
    EXPECT_EQ(level.game.var(wipe, "timer").Number(), wipeTimer + 1);

    // Switched off, the root gets no passes: a request waits.
    const int root = level.Root();
    level.Call("scr_deactivate_menu");
    EXPECT_EQ(level.Global("menu_active"), 0);
    EXPECT_EQ(level.game.var(root, "active").Number(), 0);
    level.game.call_as(root, "scr_GUI_schedule", {Text("|")});
    level.game.run(2);
    EXPECT_EQ(level.game.var(root, "scheduled_source").Number(), root);
}

TEST(PauseTest, EscapeOpensNothingWhenThePlayerIsDoneOrAReplayOrAMenuRuns) {
    struct Case {
        const char* what;
        const char* global;  // set to true before the press
    };
    for (const Case& c : {Case{"dead", "death"}, Case{"at the goal", "goal"}, Case{"in a replay", "replay"},
                          Case{"a menu is open", "menu_active"}}) {
        SCOPED_TRACE(c.what);
        PauseLevel level;
        ASSERT_TRUE(level.EnterWithWipe());
        level.game.run(kEscapeFrame - 1 - 2);
        level.SetGlobal(c.global, 1);
        // A replay set going mid-level has no record to play: the player stays still for it.
        level.SetGlobal("freeze_player", 1);
        level.game.run(1);
        EXPECT_EQ(level.Global("pause"), 0);
        // The "menu_active" case sets that global itself, so the global cannot tell whether the
        // press opened the menu; the root's own "active" can.
        EXPECT_EQ(level.game.var(level.Root(), "active").Number(), 0);
    }
}

TEST(PauseTest, ARoomChangeClearsThePause) {
    PauseLevel level;
    ASSERT_TRUE(level.EnterWithWipe());
    level.game.run(kEscapeFrame - 2);
    ASSERT_EQ(level.Global("pause"), 1);
    level.game.goto_room(kLevelRoom);
    level.game.run(1);
    EXPECT_EQ(level.Global("pause"), 0);
    EXPECT_EQ(level.Manager("darken_alpha"), 0);
    EXPECT_EQ(level.Global("menu_active"), 0);
}

// The wipes are ticked by hand here, through their per-tick user event.
class WipesTest : public ::testing::Test {
protected:
    // A failed assert in SetUp makes GoogleTest skip the test body. The tests of this fixture run
    // at most two frames past frame 2, so the Escape of frame 10 stays out of them.
    void SetUp() override { ASSERT_TRUE(level.EnterWithWipe()); }
    int Create(int object) { return int(level.Call("instance_create_layer", {Num(0), Num(0), Text("GUI"), Num(object)}).Number()); }
    void Tick(int wipe, int ticks = 1) {
        for (int k = 0; k < ticks; ++k) level.game.call_as(wipe, "event_user", {Num(2)});
    }
    Value Circles(int wipe) { return level.game.var(wipe, "list_circles"); }
    int Count(int wipe) { return int(level.Call("ds_list_size", {Circles(wipe)}).Number()); }
    // The list holds structs: the n-th is fetched first, then the field is read from it. n has to
    // be below Count, so the tests assert the size before they look at circles.
    double Field(int wipe, int n, const char* field) {
        const Value circle = level.Call("ds_list_find_value", {Circles(wipe), Num(n)});
        return level.Call("variable_struct_get", {circle, Text(field)}).Number();
    }
    PauseLevel level;
};

// A radius starts at 120 and shrinks by 8 a tick. Circle 19 begins in tick 1 and is at 120 - 15 *
// 8 = 0 after 15 ticks; circle 20 begins a tick later and still has 120 - 14 * 8 = 8. The calls
// add up to 1 + 14 + 15 = 30 ticks, and one more removes the wipe.
TEST_F(WipesTest, TheOpeningWipeUncoversFromTheLeftAndGoesInItsThirtyFirstTick) {
    const int wipe = Create(kOpeningWipe);
    ASSERT_EQ(Count(wipe), 210);
    for (int n = 0; n < 210; ++n) {
        ASSERT_EQ(Field(wipe, n, "xx"), 5 * n + 10) << n;
        ASSERT_EQ(Field(wipe, n, "radius"), 120) << n;
        ASSERT_GE(Field(wipe, n, "yy"), 0) << n;
        ASSERT_LE(Field(wipe, n, "yy"), 360) << n;
    }
    EXPECT_EQ(level.game.var(wipe, "color").Number(), level.Call("make_colour_rgb", {Num(19), Num(19), Num(19)}).Number());
    Tick(wipe);
    for (int n = 0; n < 210; ++n) ASSERT_EQ(Field(wipe, n, "radius"), n < 20 ? 112 : 120) << n;
    Tick(wipe, 14);
    EXPECT_EQ(Field(wipe, 19, "radius"), 0);
    EXPECT_EQ(Field(wipe, 20, "radius"), 8);
    Tick(wipe, 15);
    EXPECT_EQ(level.Call("instance_exists", {Num(wipe)}).Number(), 1) << "after tick 30";
    Tick(wipe);
    EXPECT_EQ(level.Call("instance_exists", {Num(wipe)}).Number(), 0) << "in tick 31";
}

// With the delay cut from 30 to 5, ticks 1 to 5 place nothing and tick 6 places the first 16. A
// circle ends its first tick at radius 8.5 and gains 8.5 in the next, so after tick 7 the older 16
// stand at 17 and the newer at 8.5.
TEST_F(WipesTest, TheClosingWipeWaitsThenAddsSixteenGrowingCirclesATick) {
    const int wipe = Create(kClosingWipe);
    EXPECT_EQ(level.game.var(wipe, "delay").Number(), 30);
    level.Set(wipe, "delay", 5);
    Tick(wipe, 5);
    EXPECT_EQ(Count(wipe), 0);
    Tick(wipe);
    ASSERT_EQ(Count(wipe), 16);
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(Field(wipe, n, "xx"), 5 * n + 10) << n;
        EXPECT_EQ(Field(wipe, n, "radius"), 8.5) << n;
    }
    Tick(wipe);
    ASSERT_EQ(Count(wipe), 32);
    EXPECT_EQ(Field(wipe, 0, "radius"), 17);
    EXPECT_EQ(Field(wipe, 15, "radius"), 17);
    EXPECT_EQ(Field(wipe, 16, "radius"), 8.5);
}

TEST_F(WipesTest, EachPlacedCircleTakesTwoRandomNumbers) {
    // The same seed is played through twice, once with the wipe drawing and once with 32 plain
    // draws, and the number that follows has to agree. Seeding comes before Create, so draws made
    // at creation would show as well.
    level.Call("random_set_seed", {Num(7)});
    const int wipe = Create(kClosingWipe);
    level.Set(wipe, "delay", 0);
    Tick(wipe);
    const double after = level.Call("random", {Num(1)}).Number();
    level.Call("random_set_seed", {Num(7)});
    for (int draw = 0; draw < 2 * 16; ++draw) level.Call("random", {Num(1)});
    EXPECT_EQ(level.Call("random", {Num(1)}).Number(), after);
}

TEST_F(WipesTest, DestroyingAWipeFreesItsSurfaceAndItsList) {
    for (const int object : {kOpeningWipe, kClosingWipe}) {
        SCOPED_TRACE(object);
        const int wipe = Create(object);
        level.game.run(1);
        // Both handles are copied out before the destroy, because the wipe's variables go with the
        // instance. The assert on the surface gives its later absence a meaning.
        const Value surface = level.game.var(wipe, "surf_trans");
        const Value list = Circles(wipe);
        ASSERT_EQ(level.Call("surface_exists", {surface}).Number(), 1);
        level.Call("instance_destroy", {Num(wipe)});
        EXPECT_EQ(level.Call("surface_exists", {surface}).Number(), 0);
        EXPECT_EQ(level.Call("ds_exists", {list, Num(2)}).Number(), 0);
    }
}

TEST_F(WipesTest, AfterACauldronTheOpeningWipeIsPinkAndTheFlagIsCleared) {
    // The flag has to be set before the room is entered again, since the wipe made on entry is the
    // one that turns pink. The wipe from SetUp goes with the old room.
    level.SetGlobal("entered_through_cauldron", 1);
    level.game.goto_room(kLevelRoom);
    level.game.run(1);
    ASSERT_NE(level.Wipe(), 0);
    EXPECT_EQ(level.game.var(level.Wipe(), "color").Number(),
              level.Call("make_colour_rgb", {Num(242), Num(101), Num(255)}).Number());
    EXPECT_EQ(level.Global("entered_through_cauldron"), 0);
}

// The game writes its screen into the save area, and that file is read back and compared. The
// golden name is given without extension; a picture that cannot be read counts as no match.
bool MatchesScreen(PlayerRoom& room, const std::string& golden) {
    const std::string name = golden + ".png";
    room.Call("screen_save", {Text(name)});
    testimage::Image image;
    if (!testimage::ReadPng(room.game.saveArea() + name, &image)) return false;
    return testimage::MatchesGolden(image, golden);
}

TEST(WipeGoldenTest, TheOpeningWipeInItsFifthTick) {
    PauseLevel level;
    ASSERT_TRUE(level.EnterWithWipe());
    const int wipe = level.Wipe();
    ASSERT_NE(wipe, 0);
    // The wipe's own timer picks the moment. It has to reach 5 before frame 10, where Escape
    // pauses the game and the timer stops counting.
    ASSERT_TRUE(level.game.run_until([&] { return level.game.var(wipe, "timer").Number() == 5; }, 10));
    EXPECT_TRUE(MatchesScreen(level, "game_room_18_opening_wipe"));
}

TEST(WipeGoldenTest, TheClosingWipe35TicksAfterADeathInTheLava) {
    // D is held from frame 4 for 600 frames, longer than the 400 that run_until allows below, so
    // the key is not let go before the death.
    PlayerRoom level("frame 4 hold D 600\n");
    ASSERT_TRUE(level.game.boot());
    PlayerRoom::FixSeed(level.game);
    level.Call("variable_global_set", {Text("savefile_current"), Text("1")});
    level.Call("scr_new_savefile");
    level.game.run(1);
    level.game.goto_room(kLevelRoom);
    level.game.run(1);
    PlayerRoom::LiftOpeningWipe(level.game);
    ASSERT_TRUE(level.game.run_until([&] { return level.game.global("death").Number() != 0; }, 400));
    level.game.run(35);
    ASSERT_EQ(level.game.instances(kClosingWipe).size(), 1u);
    EXPECT_TRUE(MatchesScreen(level, "game_wipe_after_lava_death"));
}

}  // namespace
