// The level checker: every level of the catalogue, as the game's own tables list it, holds what a
// level needs in the built data file, and its solution script, played from a new slot, reaches
// the goal alive within the level's gold time. Levels still built from the template (stubs) are
// skipped and listed at the end. The solutions are tests/game/levels/NNN-Name.txt, input scripts
// (support/InputScript.h) whose frames count from the room's first tick; a click is a window
// position, the room position less the camera's corner. With LEVEL_TRACE set the checker prints
// the player and the camera every frame, for an author working a solution out; with LEVEL_SHOTS set
// to a folder it draws the levels and saves each room's frame as the fade-in ends there as NNN-Name.png, for the
// author to look at. A run played in the harness can be written back as a script
// (harness::Options::writeScript).
#include "game/PlayerRoom.h"
#include "levels/LevelCatalogue.h"
#include "support/GameHarness.h"
#include "support/InputScript.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using harness::Value;
using levels::Level;
using levels::Place;

constexpr int kCell = 16, kMinWidth = 640, kMinHeight = 360;
// The solid parent: walls for the player and potions.
constexpr int kSolidParent = 327;
// The highest a spawn marker may stand above ground: the player drops the rest on entry.
constexpr int kMostDrop = 4 * kCell;
// The frames a room entry takes: asked for after frame 1, the room starts at the end of frame 2,
// so a solution's frame 1 is the harness's frame 3.
constexpr int kEntryFrames = 2;
// A run that has not reached the goal this long after its gold time has failed.
constexpr int kOvertime = 120;

// The goal object of each world; world 5 is the death realm.
constexpr const char* kGoals[levels::kWorlds] = {"obj_goal", "obj_goal_forest", "obj_goal_volcano", "obj_goal_moon",
                                                 "obj_goal_deathrealm"};

harness::Options GameOptions(const std::string& input = {}, bool drawing = false) {
    harness::Options options(GAME_DATA, input, PlayerRoom::WithSettings({}));
    options.drawing = drawing;
    return options;
}

// The catalogue, read once per process from a game booted for it alone.
const std::vector<Level>& Catalogue() {
    static const std::vector<Level> catalogue = [] {
        harness::GameHarness game(GameOptions());
        return game.boot() ? levels::ReadCatalogue(game) : std::vector<Level>();
    }();
    return catalogue;
}

const Level* Find(const Place& place) {
    for (const Level& level : Catalogue()) {
        if (level.place.world == place.world && level.place.slot == place.slot && level.place.secret == place.secret) return &level;
    }
    return nullptr;
}

std::string Describe(const Level& level) {
    return levels::PlaceName(level.place) + " (room " + std::to_string(level.room) + " " + level.roomName + ")";
}

// The frame LEVEL_SHOTS saves (or the last, in a shorter run): the room's fade-in is over, the
// player has barely moved.
constexpr int kShotFrame = 40;

// The stubs met in this process, listed once its tests have run.
std::vector<std::string>& Stubs() {
    static std::vector<std::string> stubs;
    return stubs;
}

class StubList : public ::testing::Environment {
public:
    void TearDown() override {
        if (Stubs().empty()) return;
        std::printf("Stub rooms, no layout yet (expected failures until their world gives them one): %zu\n", Stubs().size());
        for (const std::string& stub : Stubs()) std::printf("  %s\n", stub.c_str());
    }
};
const auto* const kStubList = ::testing::AddGlobalTestEnvironment(new StubList);

std::string SolutionPath(const Level& level) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", level.room);
    return std::string(LEVEL_SOLUTIONS_DIR) + "/" + number + "-" + level.roomName + ".txt";
}

// A new slot 1 with the level entered as a player enters it, the input from the solution.
struct LevelRun {
    LevelRun(const std::string& input, bool drawing) : game(GameOptions(input, drawing)) {}

    // With the level-clear screen skipped, a goal leads into the next level.
    bool Enter(int room, bool skipLevelClear = false) {
        if (!game.boot()) return false;
        PlayerRoom::FixSeed(game);
        game.call("variable_global_set", {Value::Of("savefile_current"), Value::Of("1")});
        game.call("scr_new_savefile");
        game.call("variable_global_set", {Value::Of("auto_skip_level_clear"), Value::Of(skipLevelClear)});
        game.run(1);
        game.goto_room(room);
        game.run(kEntryFrames - 1);
        return game.room() == room;
    }
    // A level plays the same however its room was entered when its first frame starts from one
    // random state and one game tick (the screen's shake follows the tick, and moves where a click
    // aims): those of a room entered from a new slot.
    void StartRoom(double tick) {
        game.call("random_set_seed", {Value::Of(1)});
        game.call("variable_global_set", {Value::Of("game_tick"), Value::Of(tick)});
    }
    std::vector<int> Players() const { return game.instances("obj_player"); }
    double Global(const char* name) const { return game.global(name).Number(); }

    harness::GameHarness game;
};

// What playing a level's solution came to.
struct Outcome {
    std::string fault;  // why the run could not be played; empty when it was
    size_t players = 0;  // after the room's first tick
    bool inWall = false;  // the player then overlaps a wall: its spawn marker stands too low
    int frames = 0;      // the frames played, the room's first tick being frame 1
    bool goal = false, died = false;
    bool cauldron = false;  // the goal raised was a cauldron's, the way into a secret level
    bool key = false;  // the goal raised was a secret key's
    double ticks = 0;  // the level timer at the end
    double startTick = 0;  // the game's tick when the room's first frame began
    // The player's position after every frame while there is one player.
    std::vector<std::pair<double, double>> path;
};

// Plays the level's solution from its room's first tick until the goal, a death, or the gold
// time and a little more. With LEVEL_TRACE set it prints the player's every frame, for an author
// working out a solution.
Outcome Play(const Level& level, bool drawing, const std::function<void(harness::GameHarness&)>& entered = {}) {
    Outcome outcome;
    // Without a solution the level is still entered, for what the caller checks there.
    const std::string file = SolutionPath(level);
    std::string input;
    if (std::filesystem::exists(file)) {
        input = harness::InputScript_Shift(probe::ReadText(file), kEntryFrames, &outcome.fault);
    } else {
        outcome.fault = "no solution script " + file;
    }
    LevelRun run(input, drawing);
    if (!run.Enter(level.room)) {
        outcome.fault = "the room was not entered";
        return outcome;
    }
    if (entered) entered(run.game);
    if (!outcome.fault.empty()) return outcome;
    outcome.startTick = run.Global("game_tick");
    run.StartRoom(outcome.startTick);
    run.game.run(1);
    outcome.players = run.Players().size();
    if (const std::vector<int> players = run.Players(); players.size() == 1) {
        const Value x = run.game.var(players[0], "x"), y = run.game.var(players[0], "y");
        outcome.inWall = run.game.call_as(players[0], "scr_has_collision", {x, y}).Number() != 0;
    }
    const bool trace = std::getenv("LEVEL_TRACE") != nullptr;
    const int most = int(level.gold) + kOvertime;
    for (outcome.frames = 1;; ++outcome.frames) {
        if (const std::vector<int> players = run.Players(); players.size() == 1) {
            auto get = [&](const char* name) { return run.game.var(players[0], name).Number(); };
            outcome.path.emplace_back(get("x"), get("y"));
            if (trace) {
                // A click aims at its window position plus the camera's corner.
                std::printf("frame %d x %g y %g hsp %g vsp %g camera %g %g\n", outcome.frames, get("x"), get("y"), get("hsp"),
                            get("vsp"), run.Global("cam_x_corner"), run.Global("cam_y_corner"));
            }
        }
        outcome.goal = run.Global("goal") != 0;
        outcome.died = run.Global("death") != 0;
        outcome.cauldron = run.Global("entered_through_cauldron") != 0;
        if (const std::vector<int> players = run.Players(); players.size() == 1) {
            outcome.key = run.game.var(players[0], "key_found").Number() != 0;
        }
        const bool ended = outcome.goal || outcome.died || outcome.frames >= most;
        if (const char* shots = std::getenv("LEVEL_SHOTS"); shots != nullptr && drawing && (outcome.frames == kShotFrame || (outcome.frames < kShotFrame && ended))) {
            // The game saves into its own save area, from where the shot is copied out.
            const std::string shot = std::filesystem::path(file).stem().string() + ".png";
            run.game.call("screen_save", {Value::Of(shot)});
            std::error_code error;
            std::filesystem::copy_file(run.game.saveArea() + shot, std::filesystem::path(shots) / shot,
                                       std::filesystem::copy_options::overwrite_existing, error);
            if (error) std::printf("LEVEL_SHOTS: %s not saved: %s\n", shot.c_str(), error.message().c_str());
        }
        if (ended) break;
        run.game.run(1);
    }
    outcome.ticks = run.Global("speedrun_timer_level");
    return outcome;
}

// Every half second of the path, for a failing run.
std::string PathText(const Outcome& outcome) {
    std::ostringstream text;
    for (size_t n = 29; n < outcome.path.size(); n += 30) {
        text << " " << n + 1 << ":(" << outcome.path[n].first << "," << outcome.path[n].second << ")";
    }
    return text.str();
}

// ---- What a level room holds ------------------------------------------------------------------

bool IsSolid(harness::GameHarness& game, int object) {
    return object == kSolidParent || game.call("object_is_ancestor", {Value::Of(object), Value::Of(kSolidParent)}).Number() != 0;
}

// Ground under the point within the drop: a wall cell, or a cell covered by a solid instance.
bool GroundBelow(harness::GameHarness& game, const levels::RoomFacts& room, int x, int y) {
    const int column = x / kCell;
    for (int row = y / kCell; row * kCell <= y + kMostDrop; ++row) {
        if (room.Wall(column, row)) return true;
    }
    return std::any_of(room.placed.begin(), room.placed.end(), [&](const levels::Placed& p) {
        return p.y >= y && p.y <= y + kMostDrop && x >= p.x && x < p.x + int(kCell * p.xscale) && IsSolid(game, p.object);
    });
}

void CheckLayout(harness::GameHarness& game, const Level& level, const levels::RoomFacts& room) {
    // Whole cells, or exactly the view, whose 360 rows end half a cell into the wall grid.
    EXPECT_TRUE(room.width % kCell == 0 || room.width == kMinWidth) << "width " << room.width;
    EXPECT_TRUE(room.height % kCell == 0 || room.height == kMinHeight) << "height " << room.height;
    EXPECT_GE(room.width, kMinWidth);
    EXPECT_GE(room.height, kMinHeight);

    auto positions = [&](const std::string& object) {
        std::vector<size_t> at;
        for (size_t n = 0; n < room.placed.size(); ++n) {
            if (room.placed[n].objectName == object) at.push_back(n);
        }
        return at;
    };
    EXPECT_EQ(positions("obj_level_settings").size(), 1u) << "level settings";
    const std::vector<size_t> spawns = positions("obj_player_spawn");
    ASSERT_EQ(spawns.size(), 1u) << "player spawn markers";
    const levels::Placed& spawn = room.placed[spawns[0]];
    EXPECT_TRUE(GroundBelow(game, room, spawn.x + 8, spawn.y))
        << "the spawn at " << spawn.x << "," << spawn.y << " has no ground within " << kMostDrop << " px below";

    const std::string goal = kGoals[level.place.world];
    const std::vector<size_t> goals = positions(goal);
    EXPECT_FALSE(goals.empty()) << "no " << goal;
    for (const char* other : kGoals) {
        if (other != goal) {
            EXPECT_TRUE(positions(other).empty()) << "a goal of another world: " << other;
        }
    }
    if (level.place.secret) {
        EXPECT_EQ(positions("obj_secret_key").size(), 1u) << "secret keys";
    }
    // A goal counts the keys that exist when it is made: a key after it leaves it unlocked.
    for (size_t key : positions("obj_key")) {
        for (size_t g : goals) {
            EXPECT_LT(key, g) << "the key at " << room.placed[key].x << "," << room.placed[key].y << " comes after its goal";
        }
    }
}

// ---- One case per level -----------------------------------------------------------------------

class LevelCheck : public ::testing::TestWithParam<Place> {};

TEST_P(LevelCheck, HoldsALevelAndItsSolutionReachesTheGoalWithinGold) {
    ASSERT_FALSE(Catalogue().empty()) << "the game did not boot";
    const Level* found = Find(GetParam());
    ASSERT_NE(found, nullptr);
    const Level& level = *found;
    SCOPED_TRACE(Describe(level));
    if (level.stub) {
        Stubs().push_back(Describe(level));
        GTEST_SKIP() << "stub room, no layout yet: " << Describe(level);
    }
    ASSERT_GT(level.gold, 0) << "no gold time";

    const Outcome run = Play(level, std::getenv("LEVEL_SHOTS") != nullptr, [&](harness::GameHarness& game) { CheckLayout(game, level, levels::ReadRoom(game, level.room)); });
    ASSERT_EQ(run.fault, "");
    ASSERT_EQ(run.players, 1u) << "players after the room's first tick";
    ASSERT_FALSE(run.inWall) << "the player starts inside a wall: the spawn marker stands less than the player's height above ground";
    ASSERT_FALSE(run.died) << "the player died on frame " << run.frames << "; path" << PathText(run);
    ASSERT_TRUE(run.goal) << "no goal within " << run.frames << " frames; path" << PathText(run);
    ASSERT_FALSE(run.cauldron) << "the run went into a cauldron on frame " << run.frames;
    // A secret level is played for its key; its goal is the way out without it.
    EXPECT_EQ(run.key, level.place.secret) << (level.place.secret ? "the run ends at the goal, not the key" : "a secret key");
    const double ticks = run.ticks;
    EXPECT_LE(ticks, level.gold) << "the run took " << ticks << " ticks";
    std::printf("%s: goal in %g ticks (gold %g, developer %g: %s)\n", Describe(level).c_str(), ticks, level.gold,
                level.developer, ticks <= level.developer ? "developer time met" : "developer time not met");
}

INSTANTIATE_TEST_SUITE_P(Catalogue, LevelCheck, ::testing::ValuesIn(levels::AllPlaces()),
                         [](const ::testing::TestParamInfo<Place>& info) { return levels::PlaceName(info.param); });

// ---- Stepping without drawing -----------------------------------------------------------------

// The checker steps levels without drawing: that must play the same game. A sample of levels, the
// first and those whose camera moves (a room taller than the view with a screen wrap, a room larger
// than the view that the clicks aim in), played with drawing on and off take the same path and end
// the same way on the same frame.
class DrawingOff : public ::testing::TestWithParam<int> {};

TEST_P(DrawingOff, PlaysTheSameGameAsDrawing) {
    const int room = GetParam();
    const auto found = std::find_if(Catalogue().begin(), Catalogue().end(), [&](const Level& l) { return l.room == room; });
    ASSERT_NE(found, Catalogue().end());
    const Outcome drawn = Play(*found, true), logic = Play(*found, false);
    ASSERT_EQ(drawn.fault, "");
    EXPECT_EQ(logic.goal, drawn.goal);
    EXPECT_EQ(logic.died, drawn.died);
    EXPECT_EQ(logic.frames, drawn.frames);
    EXPECT_EQ(logic.ticks, drawn.ticks);
    ASSERT_EQ(logic.path.size(), drawn.path.size());
    for (size_t n = 0; n < drawn.path.size(); ++n) {
        ASSERT_EQ(logic.path[n], drawn.path[n]) << "frame " << n + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Sample, DrawingOff, ::testing::Values(18, 12, 34),
                         [](const ::testing::TestParamInfo<int>& info) { return "Room" + std::to_string(info.param); });

// ---- One case per world -----------------------------------------------------------------------

constexpr size_t kSoulsPerWorld = 8;
constexpr int kCauldronWorlds = 4;

// The cauldrons of the room the game is in, each once (a cauldron's front piece is a child of the
// cauldron), with the letter of the secret level each leads to, as the game reads it.
std::vector<std::pair<int, std::string>> CauldronsHere(harness::GameHarness& game) {
    const double cauldronObject = game.call("asset_get_index", {Value::Of("obj_cauldron")}).Number();
    std::vector<std::pair<int, std::string>> cauldrons;
    for (int cauldron : game.instances("obj_cauldron")) {
        if (game.var(cauldron, "object_index").Number() != cauldronObject) continue;
        std::string letter = game.var(cauldron, "secret_level").Text();
        for (char& c : letter) c = char(std::toupper(static_cast<unsigned char>(c)));
        cauldrons.emplace_back(cauldron, letter);
    }
    return cauldrons;
}

class WorldCheck : public ::testing::TestWithParam<int> {};

// A world's normal levels in play order, and how many of them are still stubs (its secret levels,
// entered through cauldrons, are not on the way through it).
std::vector<const Level*> NormalLevels(int world, int* stubs) {
    std::vector<const Level*> normal;
    *stubs = 0;
    for (const Level& level : Catalogue()) {
        if (level.place.world != world || level.place.secret) continue;
        *stubs += level.stub;
        normal.push_back(&level);
    }
    return normal;
}

// Souls and cauldrons are spread over a world's levels: only a world whose every level has its
// layout can be held to them.
TEST_P(WorldCheck, HoldsEightSoulsAndOneCauldronPerSecretLevel) {
    const int world = GetParam();
    int stubs = 0;
    const std::vector<const Level*> normal = NormalLevels(world, &stubs);
    ASSERT_EQ(normal.size(), size_t(levels::kLevelsPerWorld));
    if (stubs > 0) GTEST_SKIP() << "world " << world + 1 << " has " << stubs << " stub rooms, no layout yet";

    LevelRun run("", false);
    ASSERT_TRUE(run.Enter(normal[0]->room));
    size_t souls = 0;
    std::multiset<std::string> letters;
    for (const Level* level : normal) {
        run.game.goto_room(level->room);
        run.game.run(2);
        ASSERT_EQ(run.game.room(), level->room);
        souls += run.game.instances("obj_collectable").size();
        for (const auto& [cauldron, letter] : CauldronsHere(run.game)) letters.insert(letter);
    }
    EXPECT_EQ(souls, kSoulsPerWorld);
    const std::multiset<std::string> expected =
        world < kCauldronWorlds ? std::multiset<std::string>{"A", "B", "C", "D"} : std::multiset<std::string>{};
    EXPECT_EQ(letters, expected) << "the cauldrons' letters";
}

// The frames from the one on which a goal is reached to the end of the room: with the level-clear
// screen skipped, the next level starts on the frame after.
constexpr int kGoalFrames = 75;
// Where play goes after a world's last level.
constexpr int kSuperHub = 188;
// The world whose last level ends the any% run: the credits follow its level-clear screen.
constexpr int kAnyPercentWorld = 3;

// A new slot plays the world from its first level to its last, each solution in turn in one run of
// the game, the goal of each level unlocking and entering the next (a world after the first has its
// first level opened, as finishing the world before it does).
TEST_P(WorldCheck, PlaysFromANewSlotThroughEveryLevelInTurn) {
    const int world = GetParam();
    int stubs = 0;
    const std::vector<const Level*> normal = NormalLevels(world, &stubs);
    ASSERT_EQ(normal.size(), size_t(levels::kLevelsPerWorld));
    if (stubs > 0) GTEST_SKIP() << "world " << world + 1 << " has " << stubs << " stub rooms, no layout yet";

    // Each solution alone tells on which of its room's frames the goal falls; the world's script
    // follows them one after another, each from its room's first frame.
    std::string script;
    std::vector<int> goals;  // the harness frame of each level's goal
    std::vector<double> startTicks;
    for (int start = kEntryFrames + 1; const Level* level : normal) {
        SCOPED_TRACE(Describe(*level));
        const Outcome alone = Play(*level, false);
        ASSERT_EQ(alone.fault, "");
        ASSERT_TRUE(alone.goal && !alone.died) << "the solution alone does not reach the goal";
        std::string fault;
        const std::string shifted = harness::InputScript_Shift(probe::ReadText(SolutionPath(*level)), start - 1, &fault);
        ASSERT_EQ(fault, "");
        goals.push_back(start + alone.frames - 1);
        // What the solution holds past its goal would reach into the next level.
        script += harness::InputScript_Until(shifted, goals.back());
        startTicks.push_back(alone.startTick);
        start = goals.back() + kGoalFrames + 1;
    }

    LevelRun run(script, false);
    ASSERT_TRUE(run.Enter(normal[0]->room, true));
    run.StartRoom(startTicks[0]);
    auto lastUnlocked = [&](int w) { return run.game.call("scr_get_last_unlocked_normal_level", {Value::Of(w)}).Number(); };
    // A new slot opens world 1's first level; a later world's opens as the world before it ends.
    if (world > 0) run.game.call("scr_unlock_level", {Value::Of(world), Value::Of(0)});
    ASSERT_EQ(lastUnlocked(world), 0) << "the slot opens the world's first level only";
    for (int frame = kEntryFrames, n = 0; n < int(normal.size()); ++n) {
        SCOPED_TRACE(Describe(*normal[n]));
        run.game.run(goals[n] - frame);
        ASSERT_EQ(run.game.room(), normal[n]->room);
        ASSERT_EQ(run.Global("death"), 0) << "the player died";
        ASSERT_EQ(run.Global("goal"), 1) << "no goal on the level's frame " << goals[n] - (n ? goals[n - 1] + kGoalFrames : kEntryFrames);
        run.game.run(kGoalFrames);
        frame = goals[n] + kGoalFrames;
        const bool last = n + 1 == int(normal.size());
        if (!last) run.StartRoom(startTicks[n + 1]);
        EXPECT_EQ(lastUnlocked(world), last ? n : n + 1);
        if (last && world + 1 < levels::kWorlds) {
            EXPECT_EQ(lastUnlocked(world + 1), 0) << "the next world's first level";
        }
        if (last) {
            EXPECT_EQ(run.Global("credits"), world == kAnyPercentWorld) << "the credits are called for";
        }
        ASSERT_EQ(run.game.room(), last ? kSuperHub : normal[n + 1]->room);
    }
}

// Frames of the secret levels' run: a cauldron's level settling after it is entered; from touching
// the cauldron to its secret level, and from a secret key back to the super hub, with time to spare.
constexpr int kSettleFrames = 10, kCauldronFrames = 300, kReturnFrames = 200;
// The super hub's gate before the way to the fifth world, and the slot's fields it reads and sets.
constexpr int kWorldGate = 21, kSlotSecretKeys = 6, kSlotWorldDoor = 12;

void SetVar(harness::GameHarness& game, int instance, const char* name, const Value& value) {
    game.call("variable_instance_set", {Value::Of(instance), Value::Of(name), value});
}

// A new slot touches every cauldron of worlds 1-4, is taken into the secret level of its letter,
// plays that level's solution to its key and is brought back to the super hub; with the sixteen
// keys the gate to the fifth world opens. One run of the game: each secret level is started again
// once it is reached, so that its solution plays from its first frame as it does alone.
TEST(SecretLevels, EveryCauldronLeadsToItsLevelWhoseKeysOpenTheFifthWorld) {
    std::vector<const Level*> secrets;
    for (const Level& level : Catalogue()) {
        if (!level.place.secret) continue;
        if (level.stub) GTEST_SKIP() << Describe(level) << " is a stub room, no layout yet";
        secrets.push_back(&level);
    }
    ASSERT_EQ(secrets.size(), size_t(kCauldronWorlds * 4));

    // Where each cauldron stands, by world and letter.
    struct Cauldron {
        int room = -1;
        double x = 0, y = 0;
    };
    std::map<std::pair<int, std::string>, Cauldron> cauldrons;
    {
        LevelRun look("", false);
        ASSERT_TRUE(look.Enter(kSuperHub));
        for (const Level& level : Catalogue()) {
            if (level.place.secret || level.place.world >= kCauldronWorlds) continue;
            look.game.goto_room(level.room);
            look.game.run(2);
            for (const auto& [cauldron, letter] : CauldronsHere(look.game)) {
                const auto middle = [&look, id = cauldron](const char* low, const char* high) {
                    return (look.game.var(id, low).Number() + look.game.var(id, high).Number()) / 2;
                };
                cauldrons[{level.place.world, letter}] = {level.room, middle("bbox_left", "bbox_right"),
                                                          middle("bbox_top", "bbox_bottom")};
            }
        }
    }

    // The frames of the run, worked out before it from each solution alone, and its input.
    std::string script;
    std::vector<int> starts, goals;  // the harness frame before each secret level's first frame; its key's
    std::vector<double> startTicks;
    for (int frame = kEntryFrames; const Level* level : secrets) {
        SCOPED_TRACE(Describe(*level));
        const Outcome alone = Play(*level, false);
        ASSERT_EQ(alone.fault, "");
        ASSERT_TRUE(alone.goal && alone.key && !alone.died) << "the solution alone does not reach the key";
        frame += kSettleFrames + kCauldronFrames + kEntryFrames - 1;
        std::string fault;
        const std::string shifted = harness::InputScript_Shift(probe::ReadText(SolutionPath(*level)), frame, &fault);
        ASSERT_EQ(fault, "");
        starts.push_back(frame);
        goals.push_back(frame + alone.frames);
        script += harness::InputScript_Until(shifted, goals.back());
        startTicks.push_back(alone.startTick);
        frame = goals.back() + kReturnFrames;
    }

    LevelRun run(script, false);
    ASSERT_TRUE(run.Enter(kSuperHub, true));
    const auto slot = [&](int field) {
        return run.game.call("array_get", {run.game.global("savefile"), Value::Of(field)}).Number();
    };
    for (size_t n = 0; n < secrets.size(); ++n) {
        const Level& level = *secrets[n];
        SCOPED_TRACE(Describe(level));
        const auto found = cauldrons.find({level.place.world, std::string(1, char('A' + level.place.slot))});
        ASSERT_NE(found, cauldrons.end()) << "no cauldron leads here";
        const Cauldron& cauldron = found->second;
        run.game.goto_room(cauldron.room);
        run.game.run(kSettleFrames);
        const std::vector<int> players = run.Players();
        ASSERT_EQ(players.size(), 1u) << "in room " << cauldron.room;
        SetVar(run.game, players[0], "x", Value::Of(cauldron.x));
        SetVar(run.game, players[0], "y", Value::Of(cauldron.y));
        run.game.run(kCauldronFrames);
        ASSERT_EQ(run.game.room(), level.room) << "the cauldron in room " << cauldron.room << " leads elsewhere";
        run.game.goto_room(level.room);
        run.game.run(kEntryFrames - 1);
        run.StartRoom(startTicks[n]);
        run.game.run(goals[n] - starts[n]);
        ASSERT_EQ(run.Global("death"), 0) << "the player died";
        ASSERT_EQ(run.Global("goal"), 1) << "no key on the level's frame " << goals[n] - starts[n];
        run.game.run(kReturnFrames);
        ASSERT_EQ(run.game.room(), kSuperHub) << "the key does not lead back to the super hub";
        EXPECT_EQ(slot(kSlotSecretKeys), double(n + 1));
    }

    // On the gate with every key: its locks light one after another and it opens for good.
    const std::vector<int> gates = run.game.instances(kWorldGate);
    const std::vector<int> players = run.Players();
    ASSERT_EQ(gates.size(), 1u);
    ASSERT_EQ(players.size(), 1u);
    SetVar(run.game, players[0], "x", Value::Of(run.game.var(gates[0], "x").Number() + run.game.var(gates[0], "sprite_width").Number() / 2));
    SetVar(run.game, players[0], "y", Value::Of(run.game.var(gates[0], "y").Number() - 16));
    run.game.run(240);
    EXPECT_EQ(slot(kSlotWorldDoor), 1) << "the gate to the fifth world stays shut";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, WorldCheck, ::testing::Range(0, levels::kWorlds),
                         [](const ::testing::TestParamInfo<int>& info) { return "World" + std::to_string(info.param + 1); });

}  // namespace
