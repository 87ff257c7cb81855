// The level-clear screen over a finished level's replay: the times it shows, where its keys lead,
// and the level's board that the camera slides in.
#include "game/ClearedLevel.h"
#include "game/PlayerRoom.h"
#include "game/CapturedQuads.h"
#include "support/BatchCapture.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Value;

// Indices into the game's data: rooms that the keys lead to, the menu object counted through
// instances, the element type handed to scr_GUI_create and the sprite whose width places the
// board.
constexpr int kLevelRoom = ClearedLevel::kLevelRoom, kNextLevelRoom = 27, kSuperHub = 188, kCreditsRoom = 189,
              kClearMenu = ClearedLevel::kClearMenu, kClearScreen = 1021,
              kLeaderboardBox = 446;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

constexpr int kKeysFrame = ClearedLevel::kKeysFrame;

// Expected texts are computed by the game's own scripts from the same globals the run left behind,
// so the test does not depend on how many ticks the recorded run took.
TEST(LevelClearTest, TheReplayCarriesOneActiveMenuWithTheRunsTimes) {
    ClearedLevel level;
    ASSERT_TRUE(level.EnterReplay());
    ASSERT_EQ(level.game.instances(kClearMenu).size(), 1u);
    EXPECT_EQ(level.game.var(level.Root(), "active").Number(), 1);
    EXPECT_EQ(level.game.global("replay").Number(), 1);
    EXPECT_EQ(level.ElementText("Text_Level_Time"),
              level.Call("scr_ticks_to_timer", {level.game.global("completed_level_time_value")}).Text());
    EXPECT_NE(level.ElementText("Text_Level_Time"), "");
    EXPECT_EQ(level.ElementText("Text_Gold_Time"),
              level.Call("scr_ticks_to_timer", {level.Call("scr_get_gold_time", {Num(0), Num(0)})}).Text());
    // The row is due when field 10 of the slot or stat 6 of level 0-0 is set. The test follows
    // whichever state the run reached and then expects both parts of the row to agree with it.
    const bool earned = level.Call("array_get", {level.game.global("savefile"), Num(10)}).Number() != 0 ||
                        level.Call("scr_get_levelstat", {Num(0), Num(0), Num(6)}).Number() != 0;
    EXPECT_EQ(level.Exists("Diamond"), earned) << "the developer row only once earned";
    EXPECT_EQ(level.Exists("Text_Dev_Time"), earned);
    // rfind with position 0 can match just at the start, which makes this a prefix test; the rest
    // of the hint is left open.
    EXPECT_EQ(level.Hint("input_tooltip_next").rfind("NEXT", 0), 0u) << level.Hint("input_tooltip_next");
    EXPECT_NE(level.Hint("input_tooltip_replay"), "");
    EXPECT_NE(level.Hint("input_tooltip_back"), "");

    // A run without a time: a screen built now shows an empty run time.
    level.SetGlobal("completed_level_time_value", -1);
    // The second screen is created under its own name beside the first, which still shows the time
    // of the run.
    const int again = int(level.CallAs(level.Root(), "scr_GUI_create", {Num(kClearScreen), Text("Screen_Again")}).Number());
    const int texts = int(level.game.var(again, "container_texts").Number());
    // Looked up through the new screen's own text container, because the first screen has an
    // element of the same name.
    const int time = int(level.Call("ds_map_find_value", {level.game.var(texts, "child_map"), Text("Text_Level_Time")}).Number());
    EXPECT_EQ(level.game.var(time, "text").Text(), "");
}

// Confirm on a secret level leads back to the super hub instead of on to a next level.
TEST(LevelClearTest, OnASecretLevelConfirmLeadsToTheSuperHub) {
    ClearedLevel level("frame 400 press VK_SPACE\n");
    ASSERT_TRUE(level.EnterReplay());
    const int manager = level.game.instances("obj_manager").at(0);
    // The position is changed before the key press of frame 400, so confirm already finds a secret
    // level there.
    level.Call("variable_instance_set", {Num(manager), Text("current_level"), level.Call("scr_convert_number_to_secret", {Num(0)})});
    ASSERT_NE(level.Call("scr_check_if_secret_level", {level.game.var(manager, "current_level")}).Number(), 0);
    level.RunTo(kKeysFrame);
    EXPECT_EQ(level.game.room(), kSuperHub);
    EXPECT_EQ(level.game.global("replay").Number(), 0);
}

// At the end of the game's last level the screen leads to the credits: reset and back do nothing,
// confirm goes to the credits room.
TEST(LevelClearTest, WithTheCreditsDueOnlyConfirmLeavesForTheCredits) {
    ClearedLevel level("frame 400 press R\nframe 400 press VK_ESCAPE\nframe 404 press VK_SPACE\n");
    ASSERT_TRUE(level.EnterReplay());
    level.SetGlobal("credits", 1);
    // The screen exists by now and has a credits variable of its own, so the flag is set there as
    // well as in the global.
    level.Call("variable_instance_set", {Num(level.Element("|/Screen_Levelclear")), Text("credits"), Num(1)});
    // This point lies between the two sets of presses: those of frame 400 have been handled, the
    // confirm of frame 404 has not taken effect yet.
    level.RunTo(kKeysFrame + 2);
    EXPECT_EQ(level.game.room(), kLevelRoom);
    EXPECT_EQ(level.game.global("replay").Number(), 1) << "reset and back did nothing";
    EXPECT_EQ(level.game.instances(kClearMenu).size(), 1u);
    level.RunTo(kKeysFrame + 5);
    EXPECT_EQ(level.game.room(), kCreditsRoom);
}

// Each key pressed alone and together with the keys it wins over; C is the camera, R reset.
TEST(LevelClearTest, ConfirmWinsOverResetOverBackOverCamera) {
    // The first key of a row is the one expected to win. The presses share frame 400, so a room or
    // replay value belonging to another key of the row would show that the wrong one was taken.
    const struct {
        const char* keys;
        int room;
        double replay;
    } kCases[] = {
        {"frame 400 press VK_SPACE\nframe 400 press R\nframe 400 press VK_ESCAPE\n", kNextLevelRoom, 0},
        {"frame 400 press R\nframe 400 press VK_ESCAPE\nframe 400 press C\n", kLevelRoom, 0},
        {"frame 400 press VK_ESCAPE\nframe 400 press C\n", kSuperHub, 0},
    };
    for (const auto& c : kCases) {
        // A new game for each case, since the winning key leaves or restarts the level.
        ClearedLevel level(c.keys);
        ASSERT_TRUE(level.EnterReplay());
        level.RunTo(kKeysFrame);
        EXPECT_EQ(level.game.room(), c.room) << c.keys;
        EXPECT_EQ(level.game.global("replay").Number(), c.replay) << c.keys;
        // In the reset case the room number stays the same, so the missing menu and the cleared
        // replay are what tell a restart from a key that did nothing.
        EXPECT_EQ(level.game.instances(kClearMenu).size(), 0u) << c.keys;
    }
}

TEST(LevelClearTest, TheCameraOpensTheBoardAndBackClosesItWithTheResultsHintsBack) {
    ClearedLevel level("frame 400 press C\nframe 404 press VK_ESCAPE\n");
    ASSERT_TRUE(level.EnterReplay());
    level.RunTo(kKeysFrame);
    const int screen = level.Element("|/Screen_Levelclear");
    const int board = int(level.game.var(screen, "container_leaderboards").Number());
    EXPECT_EQ(level.game.var(screen, "leaderboards_active").Number(), 1);
    // The target is checked rather than the current position because the board slides. Subtracting
    // the box width from 640 puts the board's right edge at 640; closed, its left edge is sent
    // there instead.
    EXPECT_EQ(level.game.var(board, "target_x").Number(),
              640 - level.Call("sprite_get_width", {Num(kLeaderboardBox)}).Number());
    EXPECT_EQ(level.Hint("input_tooltip_replay"), "");
    EXPECT_EQ(level.Hint("input_tooltip_next"), "");
    EXPECT_EQ(level.Hint("input_tooltip_back").rfind("BACK: ", 0), 0u);
    // Four more frames take the run past the back press of frame 404.
    level.game.run(4);
    EXPECT_EQ(level.game.room(), kLevelRoom) << "back closed the board only";
    EXPECT_EQ(level.game.var(screen, "leaderboards_active").Number(), 0);
    EXPECT_EQ(level.game.var(board, "target_x").Number(), 640);
    EXPECT_NE(level.Hint("input_tooltip_next"), "");
    EXPECT_NE(level.Hint("input_tooltip_replay"), "");
}

// A glyph wider than 18 pixels stands a quarter of its width left of the element; a narrower one at
// it. The glyph is a sprite of 100 pixels with its origin at the left, scaled to the width.
TEST(LeaderboardGlyphTest, AWideGlyphStandsAQuarterOfItsWidthLeft) {
    PlayerRoom room;
    ASSERT_TRUE(room.Enter());
    const int root = room.game.instances("obj_menu_pausemenu").at(0);
    // The arguments after the name are the position, 100 and 50, and the input that ends up in
    // action_input.
    const int glyph = int(room.CallAs(root, "scr_GUI_create", {Num(184), Text("Glyph"), Num(100), Num(50), Num(6)}).Number());
    EXPECT_EQ(room.Get(glyph, "action_input"), 6);
    EXPECT_EQ(room.Get(glyph, "tooltip_image"), -1);
    // A width of 20 is over the limit and gives 100 - 20 / 4 = 95. A width of 18 is exactly on it
    // and stays at 100.
    for (const auto& [width, left] : {std::pair{20.0, 95.0}, std::pair{18.0, 100.0}}) {
        room.Set(glyph, "sprite_index", 935);
        room.Set(glyph, "image_xscale", width / 100);
        // A new, cleared capture for each width, so that the single quad expected below comes from
        // this draw event alone.
        BatchCapture capture;
        capture.Clear();
        room.CallAs(glyph, "event_user", {Num(5)});
        const std::vector<Quad> quads = Quads(capture);
        ASSERT_EQ(quads.size(), 1u) << width;
        EXPECT_FLOAT_EQ(quads[0].left, left) << width;
        EXPECT_FLOAT_EQ(quads[0].Width(), width) << width;
    }
    room.Set(glyph, "sprite_index", -1);
    BatchCapture capture;
    capture.Clear();
    room.CallAs(glyph, "event_user", {Num(5)});
    EXPECT_TRUE(Quads(capture).empty()) << "no glyph, nothing drawn";
}

TEST(LevelClearGoldenTest, TheResultsOverTheReplay) {
    ClearedLevel level;
    ASSERT_TRUE(level.EnterReplay());
    level.Run(20);
    // The opening wipe would cover the picture. One more frame is run after lifting it, so that
    // the screenshot shows a frame drawn without it.
    PlayerRoom::LiftOpeningWipe(level.game);
    level.Run(1);
    const std::string name = "game_room_18_level_clear.png";
    level.Call("screen_save", {Text(name)});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + name, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_room_18_level_clear"));
}

}  // namespace
