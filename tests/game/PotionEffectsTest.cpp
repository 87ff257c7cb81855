// The small objects around the potions and the player in the first level: the aiming arrowhead
// and the phantom that carries a failed player's motion on.
#include "game/PlayerRoom.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using harness::Value;

constexpr int kPhantom = 359;
constexpr uint32_t kWhite = 0xffffffff;

// Aimed straight up from (56, 308) with the default size 0.25: the base 20 pixels above the
// player and 10 wide, the tip 5 pixels beyond; hidden once the level is won or lost.
TEST(PotionEffectsTest, TheArrowheadPointsAlongTheAimUnlessTheLevelIsOver) {
    Level level("frame 3 mouse 56 100\n");
    ASSERT_TRUE(level.entered);
    level.SetGlobal("controller_type", 1);
    level.game.run(1);
    ASSERT_DOUBLE_EQ(level.Get("throw_angle"), 90);
    EXPECT_EQ(level.game.global("throw_indicator_size").Number(), 0.25);
    const int indicator = int(level.Get("player_indicator"));
    const auto corner = [&](const char* name) { return level.PlayerRoom::Get(indicator, name); };
    EXPECT_NEAR((corner("p1x") + corner("p2x")) / 2, 56, 1e-9);
    EXPECT_NEAR((corner("p1y") + corner("p2y")) / 2, 288, 1e-9);
    EXPECT_NEAR(std::abs(corner("p1x") - corner("p2x")), 10, 1e-9);
    EXPECT_NEAR(corner("p1y"), corner("p2y"), 1e-9);
    EXPECT_NEAR(corner("p3x"), 56, 1e-9);
    EXPECT_NEAR(corner("p3y"), 283, 1e-9);

    // A pixel inside the triangle, frame by frame.
    const struct {
        const char* what;
        bool death, goal, drawn;
    } kStates[] = {
        {"in play", false, false, true},
        {"failed", true, false, false},
        {"at the goal", false, true, false},
        {"in play again", false, false, true},
    };
    for (const auto& state : kStates) {
        SCOPED_TRACE(state.what);
        level.SetGlobal("death", state.death);
        level.SetGlobal("goal", state.goal);
        level.game.run(1);
        level.Call("screen_save", {PlayerRoom::Text("indicator.png")});
        testimage::Image image;
        ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + "indicator.png", &image));
        EXPECT_EQ(image.At(56, 286) == kWhite, state.drawn);
    }
}

// No gravity, no walls: four steps at the speed it was given, then gone.
TEST(PotionEffectsTest, ThePhantomCarriesItsSpeedForFourSteps) {
    Level level;
    ASSERT_TRUE(level.entered);
    const int phantom = level.Create(100, 100, kPhantom, "Player");
    level.Set(phantom, "hsp", 3);
    level.game.run(3);
    EXPECT_EQ(level.PlayerRoom::Get(phantom, "x"), 109);
    EXPECT_EQ(level.PlayerRoom::Get(phantom, "y"), 100);
    EXPECT_EQ(level.PlayerRoom::Get(phantom, "timer"), 3);
    level.game.run(1);
    EXPECT_EQ(level.Call("instance_exists", {PlayerRoom::Num(phantom)}).Number(), 0);
}

}  // namespace
