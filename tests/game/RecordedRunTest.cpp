// A level played live with "-record" becomes, through the record-to-script converter, an input
// script that plays the same run to the goal: as an author keeps a run played by hand.
#include "game/NewSlotLevel.h"
#include "input/InputHooks.h"
#include "leveltools/RecordScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kLevel = 18;
constexpr int kKeyD = 'D', kLeftButton = 1;

struct GoalRun {
    int frames = 0;  // from boot to the goal
    double ticks = -1;
};

// Runs single frames until the goal is raised, at most `most`; the frames and the level's time.
GoalRun RunToGoal(harness::GameHarness& game, int framesSoFar, int most) {
    GoalRun run;
    for (int frame = 1; frame <= most; ++frame) {
        game.run(1);
        if (game.global("goal").Number() != 0 && game.global("death").Number() == 0) {
            run.frames = framesSoFar + frame;
            run.ticks = game.global("speedrun_timer_level").Number();
            return run;
        }
    }
    return run;
}

TEST(RecordedRun, ARecordingOfTheFirstLevelConvertsToAScriptThatReachesTheGoal) {
    const std::string record =
        (std::filesystem::temp_directory_path() / "RecordedRun_first_level.rec").string();
    GoalRun live;
    {
        // The level entered from a new slot as NewSlotLevel enters it, with the window's input hooks
        // fed as a player's keys and mouse would feed them, and the runner recording every frame.
        harness::Options options(GAME_DATA, "", PlayerRoom::WithSettings({}));
        options.arguments = {"-record", record};
        harness::GameHarness game(options);
        ASSERT_TRUE(game.boot());
        PlayerRoom::FixSeed(game);
        game.call("variable_global_set", {harness::Value::Of("savefile_current"), harness::Value::Of("1")});
        game.call("scr_new_savefile");
        game.run(1);
        game.goto_room(kLevel);
        game.run(2);
        ASSERT_EQ(game.room(), kLevel);
        // D from frame 4; a potion thrown down and behind the player on frame 10.
        IO_OnKeyDown(kKeyD, false);
        game.run(6);
        IO_OnMouseMove(30, 330);
        IO_OnMouseDown(kLeftButton, 30, 330);
        game.run(1);
        IO_OnMouseUp(kLeftButton, 30, 330);
        live = RunToGoal(game, 10, 300);
        ASSERT_GT(live.ticks, 0) << "the live run reached no goal";
    }
    std::string script, fault;
    std::vector<std::string> notes;
    ASSERT_TRUE(leveltools::RecordScript_ConvertFile(record, &script, &notes, &fault)) << fault;
    EXPECT_TRUE(notes.empty()) << notes.front();
    EXPECT_EQ(script, "frame 4 hold D " + std::to_string(live.frames - 3) + "\nframe 10 click 30 330\n");

    NewSlotLevel replay(kLevel, script);
    ASSERT_TRUE(replay.entered);
    const GoalRun played = RunToGoal(replay.game, 3, 300);
    EXPECT_EQ(played.frames, live.frames);
    EXPECT_EQ(played.ticks, live.ticks);
    std::filesystem::remove(record);
}

}  // namespace
