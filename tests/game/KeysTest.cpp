// Keys as a player meets them: a moving player picks a key up, carries the chain along its own
// path and hands it to the nearest goal whose locks it fills; the key then flies into the goal,
// which opens. The key handling is first driven call by call on the room's player, then played
// through in a level with a key before its goal.
#include "game/NewSlotLevel.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kKey = 166, kGoal = 330, kNoone = -4;
constexpr int kKeyRoom = 5;
constexpr int kPickupSound = 34;
constexpr int kLying = 0, kCarried = 1, kHandedOver = 2;

// The room's player driven by single calls of the key handling, with no tick run in between, in
// a level whose own goal is gone.
struct KeyHandling : Level {
    using Level::Get;
    using PlayerRoom::Get;

    KeyHandling() {
        for (const int goal : game.instances(kGoal)) Call("instance_destroy", {Num(goal)});
    }
    // One call with the player moved to (x, y), or left where it is.
    void MoveTo(double x, double y) {
        Set(id, "xprevious", Get("x"));
        Set(id, "yprevious", Get("y"));
        Set(id, "x", x);
        Set(id, "y", y);
        CallAs(id, "scr_handle_keys");
    }
    void StandStill() { MoveTo(Get("x"), Get("y")); }
    int KeyAt(double x, double y) { return Create(x, y, kKey, "Main"); }
    int Carried(double x, double y) {
        const int key = KeyAt(x, y);
        Set(key, "state", kCarried);
        Call("ds_list_add", {game.var(id, "keylist"), Num(key)});
        return key;
    }
    int GoalAt(double x, double y, double locks) {
        const int goal = Create(x, y, kGoal, "Objects_Back");
        Set(goal, "amount_locks", locks);
        return goal;
    }
    double Carrying() { return Call("ds_list_size", {game.var(id, "keylist")}).Number(); }
    std::vector<double> GoalKeys(int goal) {
        std::vector<double> keys;
        const harness::Value list = game.var(goal, "list_keys");
        for (int i = 0; i < Call("ds_list_size", {list}).Number(); ++i) {
            keys.push_back(Call("ds_list_find_value", {list, Num(i)}).Number());
        }
        return keys;
    }
};

TEST(KeysTest, AStillPlayerPicksUpNothingButStillFindsTheNearestGoalAndHandsOver) {
    KeyHandling room;
    ASSERT_TRUE(room.entered);
    room.MoveTo(200, 150);
    const double ticks = room.Get("tick");
    const int under = room.KeyAt(200, 150);
    const int carried = room.Carried(260, 150);
    const int goal = room.GoalAt(300, 150, 1);
    room.StandStill();
    EXPECT_EQ(room.Get("tick"), ticks);
    EXPECT_EQ(room.Get(under, "state"), kLying) << "no pick-up without a move";
    EXPECT_EQ(room.Get("id_close_gate"), goal);
    EXPECT_EQ(room.Get(carried, "state"), kHandedOver);
    EXPECT_EQ(room.Get(carried, "id_gate"), goal);
    EXPECT_EQ(room.Carrying(), 0);

    // Moving on the spot counts as standing; a real move picks the key up.
    room.MoveTo(200, 150);
    EXPECT_EQ(room.Get(under, "state"), kLying);
    room.MoveTo(201, 150);
    EXPECT_EQ(room.Get(under, "state"), kHandedOver) << "one lock: handed over in the tick of its pick-up";
    EXPECT_EQ(room.Call("audio_is_playing", {PlayerRoom::Num(kPickupSound)}).Number(), 1);
    EXPECT_EQ(room.GoalKeys(goal), (std::vector<double>{double(carried), double(under)}));
}

// Every move is one pixel to the right from x 100, so the position of move m is 99 + m.
TEST(KeysTest, CarriedKeysAimAlongThePlayersPathTenMovesApart) {
    KeyHandling room;
    ASSERT_TRUE(room.entered);
    std::vector<int> keys;
    for (int i = 0; i < 30; ++i) keys.push_back(room.Carried(50, 50));
    int moves = 0;
    const auto walk = [&](int count) {
        for (int i = 0; i < count; ++i) room.MoveTo(100 + moves++, 150);
    };
    walk(25);
    EXPECT_EQ(room.Get("tick"), 25);
    EXPECT_EQ(room.Get(keys[0], "x_pos"), 99 + 15) << "10 moves ago";
    EXPECT_EQ(room.Get(keys[1], "x_pos"), 99 + 5) << "20 moves ago";
    EXPECT_EQ(room.Get(keys[1], "y_pos"), 150);
    EXPECT_EQ(room.Get(keys[0], "offset"), 0);
    EXPECT_NEAR(room.Get(keys[1], "offset"), -0.1, 1e-12);
    EXPECT_EQ(room.Get(keys[2], "x_pos"), 50) << "30 moves ago is not recorded yet: the key keeps its place";
    EXPECT_EQ(room.Get(keys[29], "x_pos"), 99 + 25) << "the last link reads the column written now";
    EXPECT_NEAR(room.Get(keys[29], "offset"), -2.9, 1e-12);

    // Standing still leaves every target as it was.
    room.StandStill();
    EXPECT_EQ(room.Get(keys[0], "x_pos"), 99 + 15);
    // Around the ring: after 310 moves the first link still trails 10 behind.
    walk(285);
    EXPECT_EQ(room.Get(keys[0], "x_pos"), 99 + 300);
    EXPECT_EQ(room.Get(keys[29], "x_pos"), 99 + 310);
    EXPECT_EQ(room.Get(keys[28], "x_pos"), 99 + 20);
}

// A key picked up early aims at no unrecorded place: it keeps its own until its column is written.
TEST(KeysTest, AKeyPickedUpOnTheFifthMoveKeepsItsTargetUntilThePathReachesIt) {
    KeyHandling room;
    ASSERT_TRUE(room.entered);
    for (int m = 1; m <= 4; ++m) room.MoveTo(99 + m, 150);
    const int key = room.KeyAt(104, 152);
    room.MoveTo(104, 150);
    EXPECT_EQ(room.Get(key, "state"), kCarried);
    for (int m = 6; m <= 10; ++m) {
        EXPECT_EQ(room.Get(key, "x_pos"), 104);
        EXPECT_EQ(room.Get(key, "y_pos"), 152);
        room.MoveTo(99 + m, 150);
    }
    EXPECT_EQ(room.Get(key, "x_pos"), 104) << "10 moves: column 0 is still unwritten";
    room.MoveTo(110, 150);
    EXPECT_EQ(room.Get(key, "x_pos"), 100) << "move 11 aims at move 1";
    EXPECT_EQ(room.Get(key, "y_pos"), 150);
}

TEST(KeysTest, OnlyTheNearestGoalTakesTheChainAndOnlyWhenItsLockCountMatches) {
    KeyHandling room;
    ASSERT_TRUE(room.entered);
    room.MoveTo(200, 150);
    const struct {
        const char* what;
        double nearLocks, farLocks;
        int carried;
        bool nearTakes;
    } kCases[] = {
        {"fewer keys than locks", 3, 2, 2, false}, {"more keys than locks", 1, 2, 2, false},
        {"a goal without locks", 0, 1, 1, false},  {"counts match", 2, 1, 2, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const int nearGoal = room.GoalAt(240, 150, c.nearLocks);
        const int farGoal = room.GoalAt(500, 150, c.farLocks);
        std::vector<double> keys;
        for (int i = 0; i < c.carried; ++i) keys.push_back(room.Carried(100 + i, 100));
        room.StandStill();
        EXPECT_EQ(room.Get("id_close_gate"), nearGoal);
        EXPECT_TRUE(room.GoalKeys(farGoal).empty());
        EXPECT_EQ(room.GoalKeys(nearGoal), c.nearTakes ? keys : std::vector<double>{});
        EXPECT_EQ(room.Carrying(), c.nearTakes ? 0 : c.carried);
        for (const double key : keys) {
            EXPECT_EQ(room.Get(int(key), "state"), c.nearTakes ? kHandedOver : kCarried);
            room.Call("instance_destroy", {PlayerRoom::Num(key)});
        }
        room.Call("ds_list_clear", {room.game.var(room.id, "keylist")});
        room.Call("instance_destroy", {PlayerRoom::Num(nearGoal)});
        room.Call("instance_destroy", {PlayerRoom::Num(farGoal)});
    }
    // A goal with no lock and no key: nothing to hand over, and nothing breaks.
    const int open = room.GoalAt(240, 150, 0);
    room.StandStill();
    EXPECT_EQ(room.Get("id_close_gate"), open);
    EXPECT_TRUE(room.GoalKeys(open).empty());
    room.Call("instance_destroy", {PlayerRoom::Num(open)});
    room.StandStill();
    EXPECT_EQ(room.Get("id_close_gate"), kNoone) << "no goal at all";
}

// The key's own motion, tick by tick, with the player standing where none of it reaches.
TEST(KeysTest, ALyingKeyBobsOnlyInItsDrawingAndACarriedKeyCoversATenthOfTheWay) {
    KeyHandling room;
    ASSERT_TRUE(room.entered);
    const int lying = room.Create(300, 100, kKey, "Main");
    const int carried = room.Create(300, 140, kKey, "Main");
    room.Set(carried, "state", kCarried);
    room.Set(carried, "x_pos", 400);
    room.Set(carried, "y_pos", 40);
    double lowest = 0, highest = 0;
    for (int tick = 0; tick < 90; ++tick) {
        // Positions are kept in single precision.
        const double x = room.Get(carried, "x"), y = room.Get(carried, "y");
        room.game.run(1);
        EXPECT_EQ(room.Get(lying, "y"), 100);
        EXPECT_EQ(room.Get(lying, "x"), 300);
        lowest = std::min(lowest, room.Get(lying, "wave"));
        highest = std::max(highest, room.Get(lying, "wave"));
        ASSERT_NEAR(room.Get(carried, "x"), x + (400 - x) / 10, 1e-4);
        ASSERT_NEAR(room.Get(carried, "y"), y + (40 - y) / 10, 1e-4);
    }
    EXPECT_GE(lowest, -4);
    EXPECT_LE(highest, 4);
    EXPECT_GT(highest - lowest, 7) << "a whole period of the bob in 1.5 seconds";
}

// A handed-over key speeds up by 0.3 a tick to 15 and is gone in the update that begins with it
// on its goal; the goal opens in its next update.
TEST(KeysTest, AFlyingKeyAcceleratesIntoItsGoalWhichOpensOnceTheKeyIsGone) {
    KeyHandling room;
    ASSERT_TRUE(room.entered);
    const int key = room.Create(40, 60, kKey, "Main");
    const int goal = room.Create(600, 300, kGoal, "Objects_Back");
    ASSERT_EQ(room.Get(goal, "amount_locks"), 1);
    room.Call("ds_list_add", {room.game.var(goal, "list_keys"), PlayerRoom::Num(key)});
    room.Set(key, "state", kHandedOver);
    room.Set(key, "id_gate", goal);
    bool touching = false;
    int tick = 0;
    while (!touching) {
        ASSERT_LT(tick, 200);
        EXPECT_EQ(room.Get(goal, "portal_active"), 0);
        touching = room.CallAs(key, "place_meeting", {PlayerRoom::Num(room.Get(key, "x")),
                                                      PlayerRoom::Num(room.Get(key, "y")), PlayerRoom::Num(goal)})
                       .Number() != 0;
        const double before = room.Get(key, "spd");
        room.game.run(1);
        ++tick;
        if (touching) break;
        ASSERT_NEAR(room.Get(key, "spd"), std::min(before + 0.3, 15.0), 1e-9);
        EXPECT_EQ(room.Get(key, "death"), 0);
    }
    EXPECT_GT(tick, 50) << "the top speed was reached on the way";
    EXPECT_EQ(room.Call("instance_exists", {PlayerRoom::Num(key)}).Number(), 0);
    room.game.run(1);
    EXPECT_EQ(room.Get(goal, "portal_active"), 1);
}

// What an unlocked gate block leaves plays its opening three times as fast as the entities' pace
// and goes at its end: with a 4-frame sprite, 0.51 frames a tick pass the last frame on tick 8.
TEST(KeysTest, AnOpenedGateBlockPlaysItsOpeningOnceAndGoes) {
    Level room;
    ASSERT_TRUE(room.entered);
    constexpr int kGateBlockOpening = 14, kFourFrames = 743;
    const int opening = room.Create(300, 100, kGateBlockOpening, "Main");
    EXPECT_EQ(room.game.var(opening, "unlockduration").Number(), 15);
    EXPECT_EQ(room.game.var(opening, "_image_speed").Number(), 3);
    room.Set(opening, "sprite_index", kFourFrames);
    room.game.run(7);
    ASSERT_EQ(room.Call("instance_exists", {PlayerRoom::Num(opening)}).Number(), 1);
    room.game.run(1);
    EXPECT_EQ(room.Call("instance_exists", {PlayerRoom::Num(opening)}).Number(), 0);
}

// Walking right through the level: the key is picked up and flies into the goal, which opens,
// and walking on into it ends the level.
TEST(KeysTest, WalkingOverTheKeyOpensTheGoalAndWalkingOnEndsTheLevel) {
    NewSlotLevel level(kKeyRoom, "frame 4 hold D 1000\n");
    ASSERT_TRUE(level.entered);
    const int key = level.Only(kKey), goal = level.Only(kGoal), player = level.Player();
    ASSERT_NE(key, 0);
    ASSERT_NE(goal, 0);
    EXPECT_EQ(level.Get(goal, "amount_locks"), 1);
    const int pickup = FramesUntil(level, [&] { return level.Get(key, "state") != kLying; }, 200);
    ASSERT_GT(pickup, 0);
    EXPECT_EQ(level.Get(key, "state"), kHandedOver);
    EXPECT_EQ(level.Call("audio_is_playing", {PlayerRoom::Num(kPickupSound)}).Number(), 1);
    EXPECT_GT(level.Get(player, "tick"), 0);
    EXPECT_EQ(level.Get(goal, "portal_active"), 0);

    level.game.run(25);
    level.Call("screen_save", {PlayerRoom::Text("key_flying.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + "key_flying.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_room_5_key_flying"));

    const auto keyGone = [&] { return level.Call("instance_exists", {PlayerRoom::Num(key)}).Number() == 0; };
    ASSERT_GT(FramesUntil(level, keyGone, 100), 0);
    level.game.run(1);
    EXPECT_EQ(level.Get(goal, "portal_active"), 1);
    EXPECT_EQ(level.Flag("goal"), 0) << "the key got there first";
    ASSERT_GT(FramesUntil(level, [&] { return level.Flag("goal") != 0; }, 400), 0);
    EXPECT_EQ(level.Get(player, "collectable_found"), 1) << "the collectable hung in the way";
}

}  // namespace
