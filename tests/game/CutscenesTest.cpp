// The scenes outside the menus as a player meets them: the intro's skip hint, the screen that only
// shows it, and the demo's closing screen with the run's time and deaths.
#include "PlayerRoom.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using harness::Value;

constexpr int kMainMenuRoom = 2, kSkipScreenRoom = 136, kLevelRoom = 18;
constexpr int kOuttro = 1081, kSkipText = 1080;

void Capture(harness::GameHarness& game, const char* golden) {
    const std::string name = std::string(golden) + ".png";
    game.call("screen_save", {Value::Of(name)});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(game.saveArea() + name, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, golden));
}

TEST(CutscenesTest, TheSkipScreenShowsOnlyItsHint) {
    PlayerRoom screen;
    ASSERT_TRUE(screen.Enter(kSkipScreenRoom));
    EXPECT_EQ(screen.game.instances(kSkipText).size(), 1u);
    // The hint keeps the colour that is current; white, as the opening screens leave it.
    screen.Call("draw_set_colour", {PlayerRoom::Num(16777215)});
    screen.game.run(1);
    Capture(screen.game, "game_skip_screen");
}

// The closing screen, created in a level room after a run of one minute without a skipped level.
struct Outtro : PlayerRoom {
    explicit Outtro(const std::string& input = {}) : PlayerRoom(input) {}

    bool Open() {
        if (!Enter(kLevelRoom)) return false;
        SetGlobal("speedrun_timer", 3600);
        SetGlobal("death_counter", 7);
        SetGlobal("flag_skipped", 0);
        Create(0, 0, kOuttro, "GUI");
        return true;
    }
};

TEST(CutscenesTest, TheOuttroDrawsItsLinesInTheTextViewOnly) {
    Outtro outtro;
    ASSERT_TRUE(outtro.Open());
    outtro.game.run(2);
    ASSERT_EQ(outtro.game.room(), kLevelRoom) << "no input, no leaving";
    Capture(outtro.game, "game_outtro");
}

TEST(CutscenesTest, EachOfTheOuttrosInputsLeadsToTheMainMenu) {
    // Frames count from boot: the room is entered on frame 2 and the outro created after it.
    const char* kInputs[] = {"frame 6 press VK_SPACE\n", "frame 6 press VK_ESCAPE\n", "frame 6 click 320 180\n"};
    for (const char* input : kInputs) {
        Outtro outtro(input);
        ASSERT_TRUE(outtro.Open()) << input;
        outtro.game.run(2);
        EXPECT_EQ(outtro.game.room(), kLevelRoom) << input;
        outtro.game.run(4);
        EXPECT_EQ(outtro.game.room(), kMainMenuRoom) << input;
    }
}

}  // namespace
