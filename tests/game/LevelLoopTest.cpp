// The level loop as a player meets it: a goal records the run in the slot, unlocks the next level,
// uploads the best time and leads 75 ticks later into the next level, or into the replay of the
// run, which plays back exactly; the moves between levels and hubs, the secret entrance and the
// any% finish.
#include "game/PlayerRoom.h"
#include "SteamCallLog.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using harness::Value;

// Object indices, used to find the goal and the wipe among the room's instances.
constexpr int kGoal = 330, kTransitionOut = 343;
constexpr int kSuperHubRoom = 188;
// Positions in the stat array that a slot keeps for each level, as read by Stat.
constexpr int kBestTime = 0, kUnlocked = 4, kGold = 5, kDiamond = 6;
// Positions in the slot's own array, the savefile global, as read by SlotField.
constexpr int kSlotPosition = 0, kSlotTotalTime = 2, kSlotAnyPercent = 10, kSlotAnyPercentTime = 11;
// Ticks from touching the goal to the room change. The tests run one frame per tick, so this also
// serves as a frame count.
constexpr double kGoalTicks = 75;

// Compares without conversion: a string and a number are unequal whatever they hold. The current
// level needs this because it is a number for normal levels and a letter such as "B" for secret
// ones.
bool Same(const Value& a, const Value& b) {
    if (a.IsString() || b.IsString()) return a.IsString() && b.IsString() && a.Text() == b.Text();
    return a.Number() == b.Number();
}

// The run through the first three levels: D held throughout, a potion thrown down and behind the
// player launches it over room 18's gap, over room 27's wall from right before it, and over room
// 8's first pit, skimming the second at speed.
constexpr const char* kLoopRun =
    "frame 4 hold D 900\n"
    "frame 10 click 30 330\n"
    "frame 285 click 205 350\n"
    "frame 460 click 30 330\n";

// The game with a new slot 1 loaded, entering a room on frame 2 with the level-clear skip as given.
struct Loop : PlayerRoom {
    // Boots the game, creates the slot and enters the room, in that order. A constructor cannot
    // use ASSERT, so a failed boot or a wrong room leaves entered false, and each test asserts it
    // before going on.
    explicit Loop(bool skipLevelClear, const std::string& input = kLoopRun, int room = kFirstLevel) : PlayerRoom(input) {
        if (!game.boot()) return;
        // A fixed seed keeps runs repeatable, which the scripted input and the golden picture
        // depend on.
        FixSeed(game);
        // The slot is chosen before it is created, so the new save belongs to slot 1 and the tests
        // find it in 1.sav.
        Call("variable_global_set", {Text("savefile_current"), Text("1")});
        Call("scr_new_savefile");
        SetGlobal("auto_skip_level_clear", skipLevelClear);
        // One frame before the move and one after it. The frame numbers in the input scripts count
        // from boot and include both, so another frame here would shift the scripted throws
        // against the level.
        game.run(1);
        game.goto_room(room);
        game.run(1);
        entered = game.room() == room;
    }

    // Gives 0 unless exactly one player exists, so a room without a player or with two is caught
    // by the callers that check for 0.
    int Player() const {
        const std::vector<int> players = game.instances(kPlayer);
        return players.size() == 1 ? players[0] : 0;
    }
    int Manager() const { return int(game.global("manager").Number()); }
    Value Position(const char* name) const { return game.var(Manager(), name); }
    // Changes what the manager believes about the position and nothing else; the room stays as it
    // is. This lets a test start a move from a place without playing up to it.
    void SetPosition(const Value& world, const Value& level) {
        Call("variable_instance_set", {Num(Manager()), Text("current_world"), world});
        Call("variable_instance_set", {Num(Manager()), Text("current_level"), level});
    }
    // Reads the live array in the game, not the file. Tests that care about what was written use
    // save_map instead.
    Value SlotField(int field) { return Call("array_get", {game.global("savefile"), Num(field)}); }
    // Runs single frames until the goal is raised; the level tick it was raised on, or -1. The run's
    // time is the level timer then.
    double RunToGoal(int most) {
        // Single frames, so that the run stops on the very frame that raises the goal and the
        // caller can read the player and the timers as they stood there. Running out of frames
        // gives -1, which the callers' check for more than 0 turns into a failure.
        for (int frame = 0; frame < most; ++frame) {
            game.run(1);
            if (game.global("goal").Number() != 0) return game.global("level_tick").Number();
        }
        return -1;
    }
    // The file holds the levels as one serialised map, so it is read into a new game map first.
    // The level key is zero-based, such as "0-0" for the first level of the first world, and leads
    // to that level's stat array.
    Value Stat(const std::map<std::string, Value>& saved, const char* level, int stat) {
        const Value levels = Call("ds_map_create");
        Call("ds_map_read", {levels, saved.at("__levels")});
        return Call("array_get", {Call("ds_map_find_value", {levels, Text(level)}), Num(stat)});
    }
    // Reads the whole log again at every call, so the result covers everything since the start of
    // the game and counts grow over a test.
    std::vector<LoggedCall> Calls(const std::string& function) {
        std::vector<LoggedCall> calls = ReadCallLog(game.steamCallLog());
        std::erase_if(calls, [&](const LoggedCall& call) { return call.function != function; });
        return calls;
    }
    bool ConsoleHas(const std::string& text) const {
        return std::any_of(game.console().begin(), game.console().end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    bool entered = false;
};

// Plays three levels with the level-clear screen skipped. The first goal is checked in detail,
// from the wipe to the save file and the upload; the other two show that the chain goes on from
// level to level.
TEST(LevelLoopTest, EachGoalRecordsTheRunAndLeadsIntoTheNextLevel) {
    Loop loop(true);
    ASSERT_TRUE(loop.entered);
    ASSERT_GT(loop.RunToGoal(180), 0) << "the launch over the gap reaches the goal";
    const double ticks = loop.game.global("speedrun_timer_level").Number();
    EXPECT_EQ(loop.game.global("completed_level_time_value").Number(), ticks);
    const std::vector<int> wipes = loop.game.instances(kTransitionOut);
    ASSERT_EQ(wipes.size(), 1u);
    EXPECT_EQ(loop.Get(wipes[0], "delay"), 60);
    EXPECT_EQ(loop.Get(loop.Player(), "transition_out_time_goal"), kGoalTicks);

    // The change must come on the 75th frame exactly: after 74 the old room is still there, and
    // one more frame enters room 27.
    loop.game.run(kGoalTicks - 1);
    EXPECT_EQ(loop.game.room(), 18);
    loop.game.run(1);
    EXPECT_EQ(loop.game.room(), 27);

    const auto saved = loop.game.save_map("1.sav");
    EXPECT_EQ(loop.Stat(saved, "0-0", kBestTime).Number(), ticks);
    const double gold = loop.Call("scr_get_gold_time", {PlayerRoom::Num(0), PlayerRoom::Num(0)}).Number();
    // A time equal to the gold time still earns it.
    EXPECT_EQ(loop.Stat(saved, "0-0", kGold).Number(), ticks <= gold ? 1 : 0);
    EXPECT_EQ(loop.Stat(saved, "0-1", kUnlocked).Number(), 1);
    // The finished time is still available after the next level has been entered.
    EXPECT_EQ(loop.game.global("completed_level_time_value").Number(), ticks);
    const std::vector<LoggedCall> uploads = loop.Calls("steam_upload_score");
    ASSERT_EQ(uploads.size(), 1u);
    // Ticks become whole milliseconds, cut off: 100 ticks are 1666.67 and upload as 1666.0. The
    // board name counts from one, so level 0-0 of the save is "Level 1-1" here.
    EXPECT_EQ(uploads[0].arguments, "[\"Level 1-1\"," + std::to_string(int(std::floor(ticks * 1000 / 60))) + ".0]");
    // The achievements were checked with the run recorded: a time within the level's dev time is
    // the slot's first diamond.
    std::vector<std::string> earned;
    for (const LoggedCall& call : loop.Calls("steam_set_achievement")) earned.push_back(call.arguments);
    // Whether the run is within the developer time is taken from the saved stat, so this checks
    // that the achievement agrees with the save.
    EXPECT_EQ(earned, loop.Stat(saved, "0-0", kDiamond).Number() == 1 ? std::vector<std::string>{"[\"first_diamond\"]"}
                                                                      : std::vector<std::string>{});

    // Room 27 leads to room 8, and room 8 to room 5.
    for (const int next : {8, 5}) {
        SCOPED_TRACE(next);
        // This relies on the goal flag having been cleared on entering the level; otherwise
        // RunToGoal would return on its first frame.
        ASSERT_GT(loop.RunToGoal(400), 0);
        loop.game.run(kGoalTicks);
        EXPECT_EQ(loop.game.room(), next);
    }
    // Counted from the start of the game, one upload for each of the three finished levels.
    EXPECT_EQ(loop.Calls("steam_upload_score").size(), 3u);
    EXPECT_FALSE(loop.ConsoleHas("ERROR"));
}

TEST(LevelLoopTest, WithoutTheSkipTheRunReplaysExactlyAndChangesNothing) {
    Loop loop(false);
    ASSERT_TRUE(loop.entered);
    const double ticks = loop.RunToGoal(180);
    ASSERT_GT(ticks, 0);
    // The player's instance is kept because the replay runs in the same room: a different instance
    // afterwards proves that the room was entered again.
    const int recorder = loop.Player();
    const double goalX = loop.Get(recorder, "x"), goalY = loop.Get(recorder, "y");
    loop.game.run(kGoalTicks);
    ASSERT_EQ(loop.game.room(), 18);
    EXPECT_NE(loop.Player(), recorder) << "the level was entered again";
    EXPECT_EQ(loop.game.global("replay").Number(), 1);
    EXPECT_EQ(loop.game.global("same_level").Number(), 1);

    // Entry 0 of the list is the number 0 and not a frame, so entry n belongs to tick n. A frame
    // is an array of eight values that starts with x and y, and the entry at the goal tick must
    // hold the position where the run ended.
    const Value list = loop.game.global("replay_list");
    EXPECT_EQ(loop.Call("ds_list_find_value", {list, PlayerRoom::Num(0)}).Number(), 0);
    const Value first = loop.Call("ds_list_find_value", {list, PlayerRoom::Num(1)});
    ASSERT_EQ(loop.Call("is_array", {first}).Number(), 1);
    EXPECT_EQ(loop.Call("array_length", {first}).Number(), 8);
    const Value last = loop.Call("ds_list_find_value", {list, PlayerRoom::Num(ticks)});
    EXPECT_EQ(loop.Call("array_get", {last, PlayerRoom::Num(0)}).Number(), goalX);
    EXPECT_EQ(loop.Call("array_get", {last, PlayerRoom::Num(1)}).Number(), goalY);

    // Taken after the recorded run was saved and before the replay reaches the goal, so a
    // difference later could come from the replay alone.
    const auto before = loop.game.save_map("1.sav");
    const double replayed = loop.RunToGoal(180);
    // Same tick and exactly the same coordinates, without tolerance: the playback must not drift
    // at all.
    EXPECT_EQ(replayed, ticks);
    EXPECT_EQ(loop.Get(loop.Player(), "x"), goalX);
    EXPECT_EQ(loop.Get(loop.Player(), "y"), goalY);
    EXPECT_FALSE(loop.ConsoleHas("REPLAY ERROR"));
    EXPECT_EQ(loop.game.save_map("1.sav").at("__levels").Text(), before.at("__levels").Text());
    EXPECT_EQ(loop.Calls("steam_upload_score").size(), 1u) << "only the recorded finish uploads";
    // The goal of a replay leads to another replay and not to the next level.
    loop.game.run(kGoalTicks);
    EXPECT_EQ(loop.game.global("replay").Number(), 1) << "the replay starts over";
}

TEST(LevelLoopTest, ARestartAfterADeathRecordsAnew) {
    Loop loop(false, "frame 4 hold D 900\n");
    ASSERT_TRUE(loop.entered);
    loop.game.run(100);
    const Value list = loop.game.global("replay_list");
    // Entry 0 plus one entry per tick, so about a hundred frames of play give more than 100
    // entries.
    EXPECT_GT(loop.Call("ds_list_size", {list}).Number(), 100);
    loop.CallAs(loop.Player(), "scr_fail_level", {PlayerRoom::Num(PlayerRoom::kPlayer)});
    // Long enough for the failed attempt to end and for the new one to have begun.
    loop.game.run(45 + 5);
    EXPECT_EQ(loop.game.global("replay").Number(), 0);
    // The global is read again instead of using the earlier handle, since the restart may have put
    // another list there. A list that still held the first attempt would have over 100 entries,
    // far more than level_tick + 1.
    const Value fresh = loop.game.global("replay_list");
    EXPECT_EQ(loop.Call("ds_list_size", {fresh}).Number(), loop.game.global("level_tick").Number() + 1);
}

// Each move between levels as the level select, the pause menu, the debug keys and the goal make
// it, from a position set on the manager.
TEST(LevelLoopTest, NavigationEntersTheRoomOfThePositionOrTheSuperHub) {
    Loop loop(true, {});
    ASSERT_TRUE(loop.entered);
    const Value worlds = loop.Position("list_worlds");
    // Room number of a zero-based world and level, taken from the game's own lists, so that the
    // table below does not repeat room numbers the catalogue already holds.
    auto levelRoom = [&](int world, int level) {
        return loop.Call("ds_list_find_value", {loop.Call("ds_list_find_value", {worlds, PlayerRoom::Num(world)}),
                                                PlayerRoom::Num(level)})
            .Number();
    };
    // World 99 stands for the super hub. Going past the last level of world 0, from 0 and 24,
    // saves "0_25" in the slot while the manager ends at 99 and 25. The secret level move saves
    // "2_5", the position it left, although the manager is then at "B".
    const struct {
        const char* what;
        Value world, level;
        const char* script;
        // The number of arguments is stated separately because an undefined value can itself be an
        // argument: the "no room" case passes one undefined value and is expected to end in the
        // super hub.
        int argc;
        Value arg0, arg1;
        double room;
        Value slotPosition;  // the slot's position after the move; undefined: as before
        Value endWorld, endLevel;  // the position right after the move; undefined: not checked
    } kMoves[] = {
        {"a secret level", Value::Of(2), Value::Of(5), "scr_goto_level", 2, Value::Of(2), Value::Of("B"), 181,
         Value::Of("2_5"), Value::Of(2), Value::Of("B")},
        {"past the last level of a world", Value::Of(0), Value::Of(24), "scr_advance_level", 0, Value(), Value(), kSuperHubRoom,
         Value::Of("0_25"), Value::Of(99), Value::Of(25)},
        {"the super hub", Value::Of(0), Value::Of(3), "scr_enter_hub", 1, Value::Of(99), Value(), kSuperHubRoom, Value(),
         Value::Of(99), Value()},
        {"no room", Value::Of(0), Value::Of(3), "room_goto_safely", 1, Value(), Value(), kSuperHubRoom, Value(), Value(), Value()},
        {"on into the next world", Value::Of(0), Value::Of(24), "scr_advance_level_ignore_worlds", 0, Value(), Value(), levelRoom(1, 0),
         Value::Of("1_0"), Value::Of(1), Value::Of(0)},
        {"out of the super hub", Value::Of(99), Value::Of(188), "scr_advance_level_ignore_worlds", 0, Value(), Value(), levelRoom(0, 0),
         Value(), Value::Of(0), Value::Of(0)},
        {"back into the previous world", Value::Of(1), Value::Of(0), "scr_regress_level_ignore_worlds", 0, Value(), Value(),
         levelRoom(0, 24), Value::Of("0_24"), Value::Of(0), Value::Of(24)},
        {"on from a secret level", Value::Of(1), Value::Of("C"), "scr_advance_level_ignore_worlds", 0, Value(), Value(), kSuperHubRoom,
         Value(), Value(), Value()},
        {"back from a secret level", Value::Of(1), Value::Of("C"), "scr_regress_level_ignore_worlds", 0, Value(), Value(),
         kSuperHubRoom, Value(), Value(), Value()},
        {"back from the super hub", Value::Of(99), Value::Of(188), "scr_regress_level_ignore_worlds", 0, Value(), Value(),
         kSuperHubRoom, Value(), Value(), Value()},
    };
    for (const auto& m : kMoves) {
        SCOPED_TRACE(m.what);
        // Each case starts from the first level again, whatever room the previous one ended in.
        // The position is set after the room has been entered, so the move starts from the values
        // in the table.
        loop.game.goto_room(PlayerRoom::kFirstLevel);
        loop.game.run(1);
        loop.SetPosition(m.world, m.level);
        // A marker that no move writes, so an untouched slot can be told from one that was saved
        // with a new position.
        loop.Call("array_set", {loop.game.global("savefile"), PlayerRoom::Num(kSlotPosition), PlayerRoom::Text("before")});
        // Set to 1 beforehand, so that the 0 expected below must come from the move.
        loop.Call("variable_global_set", {PlayerRoom::Text("same_level"), PlayerRoom::Num(1)});
        if (m.argc == 0) loop.game.call(m.script);
        if (m.argc == 1) loop.game.call(m.script, {m.arg0});
        if (m.argc == 2) loop.game.call(m.script, {m.arg0, m.arg1});
        const std::string expectedSlot = m.slotPosition.IsUndefined() ? "before" : m.slotPosition.Text();
        EXPECT_EQ(loop.SlotField(kSlotPosition).Text(), expectedSlot);
        if (!m.slotPosition.IsUndefined()) {
            // Checked before another frame runs: a move that changes the slot's position has
            // already written it to the file when the script returns.
            EXPECT_EQ(loop.game.save_map("1.sav").at("__current_level").Text(), expectedSlot);
        }
        if (!m.endWorld.IsUndefined()) {
            EXPECT_EQ(loop.Position("current_world").Number(), m.endWorld.Number());
        }
        if (!m.endLevel.IsUndefined()) {
            EXPECT_TRUE(Same(loop.Position("current_level"), m.endLevel));
        }
        EXPECT_EQ(loop.game.global("same_level").Number(), 0);
        // The scripts just request the room; the change takes place in the next frame.
        loop.game.run(1);
        EXPECT_EQ(loop.game.room(), m.room);
    }
    EXPECT_FALSE(loop.ConsoleHas("ERROR"));
}

// A retry and a replay enter the level played again; a replay keeps playing, a retry records.
TEST(LevelLoopTest, OnlyARetryAndAReplayEnterTheSameLevel) {
    Loop loop(true, {});
    ASSERT_TRUE(loop.entered);
    const struct {
        const char* script;
        bool replay;
    } kMoves[] = {{"scr_goto_same_level", false}, {"scr_enter_same_level_but_replay", true}};
    for (const auto& m : kMoves) {
        SCOPED_TRACE(m.script);
        loop.SetPosition(Value::Of(0), Value::Of(1));
        // Both globals start at the value that would hide a mistake: same_level at 0 has to be
        // raised by either script, and replay at 1 has to be cleared by the retry.
        loop.Call("variable_global_set", {PlayerRoom::Text("same_level"), PlayerRoom::Num(0)});
        loop.Call("variable_global_set", {PlayerRoom::Text("replay"), PlayerRoom::Num(1)});
        loop.Call(m.script);
        EXPECT_EQ(loop.game.global("same_level").Number(), 1);
        EXPECT_EQ(loop.game.global("replay").Number(), m.replay);
        loop.game.run(1);
        // World 0, level 1 is room 27, while the game is in the first level at the start, so the
        // room is looked up from the position and not just restarted.
        EXPECT_EQ(loop.game.room(), 27);
        // Ends the replay that the second case leaves playing.
        loop.Call("scr_stop_replay");
    }
}

// The main menu keeps a playing replay (its screens stop it themselves); the credits and the start
// of play stop it, and the credits take the credits flag back.
TEST(LevelLoopTest, TheMenuTheCreditsAndTheStartOfPlay) {
    Loop loop(true, {});
    ASSERT_TRUE(loop.entered);
    const struct {
        const char* script;
        double room;
        bool replayAfter;
        bool saved;
    } kMoves[] = {
        {"scr_goto_mainmenu", 2, true, true},
        {"scr_goto_mainmenu_no_saving", 2, true, false},
        {"room_goto_credits", 189, false, false},
        {"scr_startgame", kSuperHubRoom, false, false},
    };
    for (const auto& m : kMoves) {
        SCOPED_TRACE(m.script);
        loop.game.goto_room(PlayerRoom::kFirstLevel);
        loop.game.run(1);
        // The script's own name is the marker. It differs in every case, so finding it in the file
        // proves that this very move saved, and an earlier save cannot be mistaken for it.
        loop.Call("array_set", {loop.game.global("savefile"), PlayerRoom::Num(kSlotPosition), PlayerRoom::Text(m.script)});
        loop.SetGlobal("replay", 1);
        loop.SetGlobal("credits", 1);
        loop.Call(m.script);
        EXPECT_EQ(loop.game.global("replay").Number(), m.replayAfter);
        // The credits room takes the flag back; the other three moves leave it set.
        EXPECT_EQ(loop.game.global("credits").Number(), std::string(m.script) == "room_goto_credits" ? 0 : 1);
        EXPECT_EQ(loop.game.save_map("1.sav").at("__current_level").Text() == m.script, m.saved);
        loop.game.run(1);
        EXPECT_EQ(loop.game.room(), m.room);
        // The two menu moves leave the replay on, which must not reach into the level entered by
        // the next case.
        loop.SetGlobal("replay", 0);
    }
}

TEST(LevelLoopTest, ASecretEntranceLeadsIntoItsSecretLevel) {
    Loop loop(true, {});
    ASSERT_TRUE(loop.entered);
    loop.game.run(1);
    const int player = loop.Player();
    ASSERT_NE(player, 0);
    loop.SetPosition(Value::Of(1), Value::Of(4));
    // The entrance is triggered directly on the player, so the test needs no route to it. It stops
    // at what is stored for the end of the level and does not wait for the room change.
    loop.CallAs(player, "scr_level_end_secret", {PlayerRoom::Text("C")});
    EXPECT_EQ(loop.game.global("goal").Number(), 1);
    // The stored script and the global one are compared by the function behind them, since method
    // values need not be the same object to lead to the same script.
    EXPECT_EQ(loop.Call("method_get_index", {loop.game.var(player, "script_end")}).Number(),
              loop.Call("method_get_index", {loop.game.global("scr_goto_level")}).Number());
    const Value args = loop.game.var(player, "script_end_args");
    ASSERT_EQ(loop.Call("array_length", {args}).Number(), 2);
    // The world comes from the manager's position, the letter from the entrance.
    EXPECT_EQ(loop.Call("array_get", {args, PlayerRoom::Num(0)}).Number(), 1);
    EXPECT_EQ(loop.Call("array_get", {args, PlayerRoom::Num(1)}).Text(), "C");
}

// The last level of the fourth world finishes the any% run once per slot, and never in a replay or
// where no level is.
TEST(LevelLoopTest, TheAnyPercentRunFinishesOnceOnTheLastLevelOfTheFourthWorld) {
    Loop loop(true, {});
    ASSERT_TRUE(loop.entered);
    loop.game.run(1);
    const int player = loop.Player();
    const std::vector<int> goals = loop.game.instances(kGoal);
    ASSERT_EQ(goals.size(), 1u);
    // Ends a level at a chosen position without playing it. Credits are cleared before the script
    // runs, so a later 1 belongs to this call, and goal and replay are cleared afterwards so that
    // one case does not carry over into the next.
    auto finish = [&](const Value& world, const Value& level, double totalTime, bool replay) {
        loop.SetPosition(world, level);
        loop.Call("array_set", {loop.game.global("savefile"), PlayerRoom::Num(kSlotTotalTime), PlayerRoom::Num(totalTime)});
        loop.SetGlobal("replay", replay);
        loop.SetGlobal("credits", 0);
        // 500 ticks are 8.33 seconds, under the 16.166 seconds that the fourth world's last level
        // has as its developer time. This is why the real finish below also earns the first
        // diamond.
        loop.SetGlobal("speedrun_timer_level", 500);
        loop.CallAs(player, "scr_player_handle_levelstats_and_leaderboards", {PlayerRoom::Num(goals[0])});
        EXPECT_EQ(loop.game.global("goal").Number(), 1) << "the level ends in every case";
        loop.SetGlobal("goal", 0);
        loop.SetGlobal("replay", 0);
    };
    // The right level with the replay on: the conditions for the finish are met except that
    // nothing is being played.
    finish(Value::Of(3), Value::Of(24), 9000, true);
    EXPECT_EQ(loop.game.global("credits").Number(), 0) << "a replay finishes nothing";
    EXPECT_EQ(loop.SlotField(kSlotAnyPercent).Number(), 0);

    const std::string levelsBefore = loop.SlotField(1).Text();
    finish(Value::Of(99), Value::Of(188), 9000, false);
    EXPECT_EQ(loop.SlotField(1).Text(), levelsBefore) << "the super hub records nothing";

    // No achievement so far, neither from the replay nor from the super hub, so the ones read
    // below come from the finish that follows.
    EXPECT_TRUE(loop.Calls("steam_set_achievement").empty());
    // A total of 9000 ticks is 150 seconds, well under the hour of 216000 ticks that the speedrun
    // achievement allows.
    finish(Value::Of(3), Value::Of(24), 9000, false);
    EXPECT_EQ(loop.game.global("credits").Number(), 1);
    // The achievements are checked after the finish: the fourth world beaten, an any% run under an
    // hour, and a time within the level's dev time, the slot's first diamond.
    std::vector<std::string> earned;
    for (const LoggedCall& call : loop.Calls("steam_set_achievement")) earned.push_back(call.arguments);
    EXPECT_EQ(earned, (std::vector<std::string>{"[\"beat_world_4\"]", "[\"speedrunner\"]", "[\"first_diamond\"]"}));
    EXPECT_EQ(loop.SlotField(kSlotAnyPercent).Number(), 1);
    EXPECT_EQ(loop.SlotField(kSlotAnyPercentTime).Number(), 9000);
    loop.game.run(1);
    // The slot's play time as whole milliseconds.
    const std::vector<LoggedCall> uploads = loop.Calls("steam_upload_score");
    // Counted by its arguments because the log can hold other uploads too. 9000 x 1000 / 60 gives
    // the 150000 milliseconds expected here.
    EXPECT_EQ(std::count_if(uploads.begin(), uploads.end(),
                            [](const LoggedCall& call) { return call.arguments == "[\"Any%\",150000.0]"; }),
              1);

    // A second finish on the same slot: the any% field is already 1, so the credits are not due
    // again and the stored time stays 9000 instead of becoming 12000.
    finish(Value::Of(3), Value::Of(24), 12000, false);
    EXPECT_EQ(loop.game.global("credits").Number(), 0);
    EXPECT_EQ(loop.SlotField(kSlotAnyPercentTime).Number(), 9000);
}

TEST(LevelLoopTest, Room8HasTwoLavaPitsBetweenTheSpawnAndTheGoal) {
    // Enters room 8 directly and without input, so the player stays at the spawn and the picture
    // shows the start of the level.
    Loop loop(true, {}, 8);
    ASSERT_TRUE(loop.entered);
    const int player = loop.Player();
    ASSERT_NE(player, 0);
    EXPECT_EQ(loop.game.instances(kGoal).size(), 1u);
    PlayerRoom::LiftOpeningWipe(loop.game);
    // One frame after lifting the wipe, so that the screenshot is of a frame drawn without it.
    loop.game.run(1);
    loop.Call("screen_save", {PlayerRoom::Text("room_8.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(loop.game.saveArea() + "room_8.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_room_8_start"));
}

}  // namespace
