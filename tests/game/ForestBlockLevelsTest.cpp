// The forest levels built on crumbling, regrowing and gate blocks, played: walking over a row of
// crumbling blocks, and opening a gate with a thrown potion; and how both look.
#include "game/PlayerRoom.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kCrumbleRoom = 39, kGateRoom = 47;
constexpr int kCrumble = 589, kGateBlock = 193, kSwitch = 176, kPressedSwitch = 326;

struct ForestLevel : Level {
    ForestLevel(const std::string& input, int room) : Level(input, room) {
        if (entered) SetGlobal("controller_type", 1);
    }
    using PlayerRoom::Get;
    bool Exists(int instance) { return Call("instance_exists", {Num(instance)}).Number() == 1; }
    void Save(const std::string& name, testimage::Image* image) {
        Call("screen_save", {Text(name + ".png")});
        ASSERT_TRUE(testimage::ReadPng(game.saveArea() + name + ".png", image));
    }
};

// Walking right from the start onto the row over the pit.
TEST(ForestBlockLevelsTest, EachCrumblingBlockFallsThirtyOneTicksAfterItIsSteppedOn) {
    ForestLevel level("frame 4 hold D 200\n", kCrumbleRoom);
    ASSERT_TRUE(level.entered);
    const std::vector<int> blocks = level.game.instances(kCrumble);
    ASSERT_EQ(blocks.size(), 10u);
    std::map<int, int> stepped, fallen;
    // Once the player drops into the pit the level restarts; counts cut short by that are not checked.
    int died = 1000;
    for (int frame = 1; frame <= 260; ++frame) {
        level.game.run(1);
        if (level.Call("variable_global_get", {level.Text("death")}).Number() == 1) died = std::min(died, frame);
        if (frame >= died) continue;
        for (int block : blocks) {
            if (!level.Exists(block)) {
                fallen.try_emplace(block, frame);
            } else if (level.Get(block, "triggered") == 1) {
                stepped.try_emplace(block, frame);
            }
        }
    }
    ASSERT_GE(stepped.size(), 3u) << "the player walks over more than one block";
    int checked = 0;
    for (const auto& [block, frame] : stepped) {
        if (frame + 31 >= died) continue;
        ASSERT_TRUE(fallen.count(block)) << block;
        EXPECT_EQ(fallen[block] - frame, 31) << block;
        ++checked;
    }
    EXPECT_GE(checked, 3);
}

// Reviewed by eye: the crumbling row over the pit, the first blocks shaking or gone, their clods
// dropping, the regrowing wall and the dirt blocks further on.
TEST(ForestBlockLevelsTest, TheCrumblingLevelLooksAsItShould) {
    ForestLevel level("frame 4 hold D 200\n", kCrumbleRoom);
    ASSERT_TRUE(level.entered);
    level.game.run(135);
    testimage::Image image;
    level.Save("game_forest_crumbling", &image);
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_forest_crumbling"));
}

// A throw from the start at the switch; the gate opens from its leader at the top down.
TEST(ForestBlockLevelsTest, AThrowAtTheSwitchOpensTheGateAsAWave) {
    ForestLevel level("frame 3 mouse 168 300\nframe 4 click 168 300\n", kGateRoom);
    ASSERT_TRUE(level.entered);
    const std::vector<int> switches = level.game.instances(kSwitch);
    ASSERT_EQ(switches.size(), 1u);
    std::vector<int> blocks = level.game.instances(kGateBlock);
    ASSERT_EQ(blocks.size(), 5u);
    std::sort(blocks.begin(), blocks.end(), [&](int a, int b) { return level.Get(a, "y") < level.Get(b, "y"); });
    EXPECT_EQ(level.Get(blocks[0], "first"), 1) << "the leader is the top block";
    int pressed = -1;
    std::vector<int> opened(blocks.size(), -1);
    for (int frame = 1; frame <= 150; ++frame) {
        level.game.run(1);
        if (pressed < 0 && level.Get(switches[0], "sprite_index") == kPressedSwitch) pressed = frame;
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (opened[i] < 0 && !level.Exists(blocks[i])) opened[i] = frame;
        }
    }
    ASSERT_GT(pressed, 0);
    for (size_t i = 0; i < blocks.size(); ++i) {
        ASSERT_GT(opened[i], 0) << i;
        if (i > 0) {
            EXPECT_GT(opened[i], opened[i - 1]) << i;
        }
    }
    EXPECT_LE(opened.back() - pressed, 75);
}

// Reviewed by eye: the gate half open, its top blocks gone and opening, the pressed switch.
TEST(ForestBlockLevelsTest, TheGateLevelLooksAsItShouldHalfOpen) {
    ForestLevel level("frame 3 mouse 168 300\nframe 4 click 168 300\n", kGateRoom);
    ASSERT_TRUE(level.entered);
    ASSERT_TRUE(level.game.run_until([&] { return level.game.instances(kGateBlock).size() <= 3; }, 150));
    testimage::Image image;
    level.Save("game_forest_gate", &image);
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_forest_gate"));
}

}  // namespace
