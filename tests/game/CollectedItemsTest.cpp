// The collectable and the secret key as a player meets them: new on a first visit, faded on later
// visits once the level was completed with them, and read as -1 in a level the slot holds no
// record of; the secret key ends the level even before a
// locked goal, and in the secret level it waits behind two pairs of portals.
#include "game/NewSlotLevel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kCollectable = 358, kSecretKey = 126, kKey = 166, kGoal = 330;
constexpr int kKeyRoom = 5, kSecretRoom = 171;

// The level's statistics as its end records them: a finished run, with or without the item.
void Complete(NewSlotLevel& level, bool collectable, bool key) {
    const harness::Value manager = level.game.global("manager");
    level.Call("scr_set_levelstats", {level.game.var(int(manager.Number()), "current_world"),
                                      level.game.var(int(manager.Number()), "current_level"), PlayerRoom::Num(600),
                                      PlayerRoom::Num(0), PlayerRoom::Num(0), PlayerRoom::Num(collectable),
                                      PlayerRoom::Num(key)});
}

TEST(CollectedItemsTest, AnItemShowsFadedOnceItsLevelWasCompletedWithIt) {
    const struct {
        const char* what;
        int room, object, sprite, takenSprite;
        bool collectable;
    } kItems[] = {
        {"the collectable", kKeyRoom, kCollectable, 741, 170, true},
        {"the secret key", kSecretRoom, kSecretKey, 742, 650, false},
    };
    for (const auto& item : kItems) {
        SCOPED_TRACE(item.what);
        NewSlotLevel level(item.room);
        ASSERT_TRUE(level.entered);
        const auto check = [&](double collected, double sprite, double alpha) {
            const int found = level.Only(item.object);
            ASSERT_NE(found, 0);
            EXPECT_EQ(level.Get(found, "collected"), collected);
            EXPECT_EQ(level.Get(found, "sprite_index"), sprite);
            EXPECT_NEAR(level.Get(found, "image_alpha"), alpha, 1e-6);
        };
        // A new slot holds a record of every level: a first visit reads the item as not taken.
        check(0, item.sprite, 1);
        {
            SCOPED_TRACE("a level the slot holds no record of");
            const int manager = int(level.game.global("manager").Number());
            const harness::Value name = level.game.var(manager, "current_level");
            level.SetText(manager, "current_level", "Z");
            level.Call("scr_check_collectables");
            check(-1, item.sprite, 1);
            level.Call("variable_instance_set", {PlayerRoom::Num(manager), PlayerRoom::Text("current_level"), name});
        }
        {
            SCOPED_TRACE("completed without it");
            Complete(level, false, false);
            ASSERT_TRUE(level.Reenter(item.room));
            check(0, item.sprite, 1);
        }
        {
            SCOPED_TRACE("completed with it");
            Complete(level, item.collectable, !item.collectable);
            ASSERT_TRUE(level.Reenter(item.room));
            check(1, item.takenSprite, 0.8);
        }
    }
}

TEST(CollectedItemsTest, TheSecretKeyEndsTheLevelWhileTheGoalIsStillLocked) {
    NewSlotLevel level(kKeyRoom);
    ASSERT_TRUE(level.entered);
    const int goal = level.Only(kGoal);
    ASSERT_NE(level.Only(kKey), 0);
    ASSERT_EQ(level.Get(goal, "amount_locks"), 1);
    const int player = level.Player();
    level.Create(level.Get(player, "x"), level.Get(player, "y"), kSecretKey, "Main");
    level.game.run(1);
    EXPECT_EQ(level.Flag("goal"), 1);
    EXPECT_EQ(level.Get(player, "key_found"), 1);
    EXPECT_EQ(level.Get(goal, "portal_active"), 0);
}

// Holding right in the secret level: the first pair lifts the player onto the left ledge, the
// second carries it over the wall to the right one, where the secret key ends the level.
TEST(CollectedItemsTest, InTheSecretLevelEachPairOfPortalsLeadsOnToTheSecretKey) {
    NewSlotLevel level(kSecretRoom, "frame 4 hold D 1000\n");
    ASSERT_TRUE(level.entered);
    const int player = level.Player();
    const auto x = [&] { return level.Get(player, "x"); };
    const auto y = [&] { return level.Get(player, "y"); };
    ASSERT_GT(FramesUntil(level, [&] { return y() < 200; }, 300), 0);
    EXPECT_EQ(x(), 64);
    EXPECT_EQ(y(), 148);
    ASSERT_GT(FramesUntil(level, [&] { return x() > 304; }, 300), 0);
    EXPECT_EQ(x(), 352);
    EXPECT_EQ(y(), 148);
    EXPECT_EQ(level.Flag("goal"), 0);
    ASSERT_GT(FramesUntil(level, [&] { return level.Flag("goal") != 0; }, 300), 0);
    EXPECT_EQ(level.Get(player, "key_found"), 1);
    EXPECT_LT(x(), 440) << "ended at the key, short of the goal";
}

}  // namespace
