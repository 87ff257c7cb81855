// Where each room puts its player: at the spawn marker, on the ground below it or in the air, or in
// a hub under the portal of the world last played; and the flag that freezes the player.
#include "game/PlayerRoom.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kPlayerSpawn = 248;

TEST(PlayerSpawnTest, TheLevelsStartWithThePlayerOnTheFloorAtTheMarker) {
    const struct {
        int room;
        double x, y;
    } kRooms[] = {{18, 56, 308}, {27, 72, 308}};
    for (const auto& r : kRooms) {
        SCOPED_TRACE(r.room);
        Level level({}, r.room);
        ASSERT_TRUE(level.entered);
        ASSERT_NE(level.id, 0) << "one player";
        EXPECT_EQ(level.Get("x"), r.x);
        EXPECT_EQ(level.Get("y"), r.y);
        EXPECT_EQ(level.Get("ondownwall"), 1);
        EXPECT_TRUE(level.game.instances(kPlayerSpawn).empty());
    }
}

// Markers placed by the test, each triggered by the room-start spawn run again as the manager.
TEST(PlayerSpawnTest, AMarkerMakesThePlayerInTheAirOrNotAtAllOverAPit) {
    Level level;
    ASSERT_TRUE(level.entered);
    const int manager = int(level.game.global("manager").Number());
    const struct {
        bool air;
        size_t players;  // with the room's own
    } kCases[] = {{true, 2}, {false, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.air);
        // Over the lava gap, whose columns have no wall down to the room's end and beyond.
        const int marker = level.Create(232, 100, kPlayerSpawn, "Main");
        level.Set(marker, "spawn_air", c.air);
        level.CallAs(manager, "scr_spawn_player");
        EXPECT_TRUE(level.game.instances(kPlayerSpawn).empty()) << "the marker goes";
        const std::vector<int> players = level.game.instances(PlayerRoom::kPlayer);
        ASSERT_EQ(players.size(), c.players);
        if (c.air) {
            EXPECT_EQ(level.PlayerRoom::Get(players.back(), "x"), 240);
            EXPECT_EQ(level.PlayerRoom::Get(players.back(), "y"), 100);
            level.Call("instance_destroy", {PlayerRoom::Num(players.back())});
        }
    }
}

// The spawn of a hub, run again as the manager with the hub flag up and the world last played
// named: the player stands under that world's section, and the hub's markers are left alone.
TEST(PlayerSpawnTest, AHubPlacesThePlayerUnderThePortalOfTheWorldLastPlayed) {
    Level level({}, 138);
    ASSERT_TRUE(level.entered);
    const int manager = int(level.game.global("manager").Number());
    for (const int player : level.game.instances(PlayerRoom::kPlayer)) level.Call("instance_destroy", {PlayerRoom::Num(player)});
    const int marker = level.Create(48, 288, kPlayerSpawn, "Main");
    level.SetGlobal("is_hub", 1);
    level.Set(manager, "current_hub_spawner", 2);
    level.CallAs(manager, "scr_spawn_player");
    std::vector<int> players = level.game.instances(PlayerRoom::kPlayer);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(level.PlayerRoom::Get(players[0], "x"), 352) << "the section of world 2";
    EXPECT_EQ(level.game.instances(kPlayerSpawn), std::vector<int>{marker});
    // 8 pixels above where the section's own box, 15 pixels deep below its origin, meets the floor.
    EXPECT_EQ(level.PlayerRoom::Get(players[0], "y"), 297);
    // From there it drops onto the floor.
    EXPECT_TRUE(level.game.run_until([&] { return level.PlayerRoom::Get(players[0], "ondownwall") == 1; }, 30));
    EXPECT_EQ(level.PlayerRoom::Get(players[0], "x"), 352);
    EXPECT_EQ(level.PlayerRoom::Get(players[0], "y"), 308);

    // A world without a section in the hub falls back to the markers.
    level.Call("instance_destroy", {PlayerRoom::Num(players[0])});
    level.SetGlobal("is_hub", 1);
    level.Set(manager, "current_hub_spawner", 4);
    level.CallAs(manager, "scr_spawn_player");
    players = level.game.instances(PlayerRoom::kPlayer);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(level.PlayerRoom::Get(players[0], "x"), 56);
    EXPECT_TRUE(level.game.instances(kPlayerSpawn).empty());
}

TEST(PlayerSpawnTest, FreezingIsAFlagNotACount) {
    Level level;
    ASSERT_TRUE(level.entered);
    level.Call("scr_freeze_player");
    level.Call("scr_freeze_player");
    EXPECT_EQ(level.game.global("freeze_player").Number(), 1);
    level.Call("scr_unfreeze_player");
    EXPECT_EQ(level.game.global("freeze_player").Number(), 0);
}

}  // namespace
