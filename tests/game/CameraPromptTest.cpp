// The camera tutorial's hint in room 34 as a player meets it: it floats above the player with the
// camera action's glyph, goes when the action is pressed (remembering that in the save slot, so
// that it never shows again there) or after three seconds, and holds still while the game pauses.
#include "game/PlayerRoom.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kRoom = 34, kPrompt = 968, kSlotPressedCamera = 15;

struct PromptRoom : Level {
    using Level::Get;
    using PlayerRoom::Get;
    explicit PromptRoom(const std::string& input = {}) : Level(input, kRoom) {}
    int Prompt() const {
        const std::vector<int> found = game.instances(kPrompt);
        return found.size() == 1 ? found[0] : 0;
    }
    bool Pressed() { return Call("array_get", {game.global("savefile"), Num(kSlotPressedCamera)}).Number() == 1; }
};

TEST(CameraPromptTest, TheHintFollowsThePlayerAndGoesInItsHundredAndEightyFirstUpdate) {
    PromptRoom room;
    ASSERT_TRUE(room.entered);
    const int prompt = room.Prompt();
    ASSERT_NE(prompt, 0);
    const double first = room.Get(prompt, "timer");
    EXPECT_EQ(room.Get(prompt, "x"), room.Get("x") - 8);
    EXPECT_EQ(room.Get(prompt, "y"), room.Get("y") - 40);

    // The golden: the glyph of the camera key above the player at the room's start.
    room.game.call("screen_save", {Value::Of("camera_prompt.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(room.game.saveArea() + "camera_prompt.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_room_34_camera_prompt"));

    room.game.run(int(180 - first));
    ASSERT_EQ(room.Prompt(), prompt);
    EXPECT_EQ(room.Get(prompt, "timer"), 180);
    room.game.run(1);
    EXPECT_EQ(room.Prompt(), 0);
    EXPECT_FALSE(room.Pressed()) << "timing out records nothing";
}

TEST(CameraPromptTest, PressingCameraRecordsItAndTheHintNeverShowsAgainInTheSlot) {
    // The room's first tick is frame 3, so the hint's 10th is frame 12.
    PromptRoom room("frame 12 press C\n");
    ASSERT_TRUE(room.entered);
    const int prompt = room.Prompt();
    ASSERT_NE(prompt, 0);
    ASSERT_EQ(room.Get(prompt, "timer"), 1);
    room.game.run(8);
    ASSERT_EQ(room.Get(prompt, "timer"), 9);
    EXPECT_FALSE(room.Pressed());
    room.game.run(1);
    EXPECT_EQ(room.Prompt(), 0);
    EXPECT_TRUE(room.Pressed());

    room.game.goto_room(kRoom);
    room.game.run(2);
    ASSERT_EQ(room.game.room(), kRoom);
    EXPECT_TRUE(room.game.instances(kPrompt).empty());
}

TEST(CameraPromptTest, WithoutAPlayerTheHintStaysAndTimesOutAndAPauseHoldsIt) {
    PromptRoom room;
    ASSERT_TRUE(room.entered);
    const int prompt = room.Prompt();
    ASSERT_NE(prompt, 0);
    room.SetGlobal("pause", 1);
    const double timer = room.Get(prompt, "timer"), x = room.Get(prompt, "x");
    room.Set(room.id, "x", room.Get("x") + 50);
    room.game.run(5);
    EXPECT_EQ(room.Get(prompt, "timer"), timer);
    EXPECT_EQ(room.Get(prompt, "x"), x);
    room.SetGlobal("pause", 0);

    room.Call("instance_destroy", {PlayerRoom::Num(PlayerRoom::kPlayer)});
    room.Set(prompt, "x", 400);
    room.Set(prompt, "y", 300);
    room.game.run(int(180 - timer));
    ASSERT_EQ(room.Prompt(), prompt);
    EXPECT_EQ(room.Get(prompt, "x"), 400);
    EXPECT_EQ(room.Get(prompt, "y"), 300);
    room.game.run(1);
    EXPECT_EQ(room.Prompt(), 0);
}

}  // namespace
