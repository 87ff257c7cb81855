// The deathrealm level with three gates as a player meets it: its walls shaped and varied the same
// on every visit, the bone tufts that grow on its floors, and how it looks.
#include "game/PlayerRoom.h"
#include "game/TileGrid.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kDeathrealmRoom = 110, kOtherRoom = 27;
constexpr int kMarker = 337, kPiece = 202, kGateBlock = 193, kSwitch = 176;

TEST(DeathrealmLevelTest, TheWallsAreTiledAlikeOnEveryVisitAndTuftsStandOnTheFloors) {
    Level level("", kDeathrealmRoom);
    ASSERT_TRUE(level.entered);
    harness::GameHarness& game = level.game;
    const auto walls = [&] { return tilegrid::Read(game, game.global("walls")); };
    const tilegrid::Grid first = walls();
    EXPECT_TRUE(tilegrid::MatchesGolden(tilegrid::Text(first), "DeathrealmLevelTest_room_110.txt"));

    EXPECT_TRUE(game.instances(kMarker).empty());
    const std::vector<int> pieces = game.instances(kPiece);
    EXPECT_GE(pieces.size(), 15u);
    for (const int piece : pieces) {
        const double x = game.var(piece, "x").Number(), y = game.var(piece, "y").Number();
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        ASSERT_EQ(std::fmod(y, 16), 0) << "a piece's foot on a cell's top";
        const auto cell = [&](double px, double py) { return first.at(size_t(py / 16)).at(size_t(std::floor(px / 16))); };
        EXPECT_NE(cell(x, y), 0) << "wall below";
        EXPECT_EQ(cell(x, y - 16), 0) << "open above";
    }
    EXPECT_EQ(game.instances(kGateBlock).size(), 40u);
    EXPECT_EQ(game.instances(kSwitch).size(), 3u);

    game.goto_room(kOtherRoom);
    game.run(1);
    game.goto_room(kDeathrealmRoom);
    game.run(1);
    ASSERT_EQ(game.room(), kDeathrealmRoom);
    EXPECT_EQ(tilegrid::Text(walls()), tilegrid::Text(first));
}

// Reviewed by eye: the deathrealm's thick walls, strips, single blocks and inner corners with their
// variants, the three gates, the tufts along the floors and the fog band drifting over the floor.
TEST(DeathrealmLevelTest, TheLevelLooksAsItShould) {
    Level level("", kDeathrealmRoom);
    ASSERT_TRUE(level.entered);
    level.game.run(2);
    level.Call("screen_save", {PlayerRoom::Text("game_deathrealm_gates.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + "game_deathrealm_gates.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_deathrealm_gates"));
}

}  // namespace
