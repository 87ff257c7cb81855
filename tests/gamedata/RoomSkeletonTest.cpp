// Room skeletons: a level room without a file gets one that compiles with the game, whatever order
// its creation-code routines come in, with its spawn on the floor and its world's goal.
#include "gamedata/Compile.h"
#include "gamedata/GameSource.h"
#include "gamedata/RoomSkeleton.h"
#include "gamedata/SourceError.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A copy of the game's sources (the data folder and the room code table beside it), without the
// room files named, so that those rooms have none.
std::string CopyGame(const std::string& name, const std::vector<std::string>& dropped) {
    const fs::path folder = probe::MakeTestFolder(name);
    fs::create_directories(folder / "levels");
    fs::copy(GAME_SOURCES, folder / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(GAME_SOURCES) / ".." / "levels" / "roomcc.txt", folder / "levels" / "roomcc.txt",
                  fs::copy_options::overwrite_existing);
    for (const std::string& file : dropped) fs::remove(folder / "data" / "rooms" / file);
    return (folder / "data").string();
}

TEST(RoomSkeleton, SkeletonsOfEachWorldAndTheOddRoutineOrdersCompileWithTheGame) {
    const struct {
        const char* room;  // as the tool is given it
        const char* file;
        int world;
    } kRooms[] = {
        // Rooms that have a file have it taken away first.
        {"35", "035-World1LevelE.room", 0},             // spawn, then settings
        {"World1LevelK", "023-World1LevelK.room", 0},   // settings only: the spawn is not marked
        {"134", "134-World1LevelY135.room", 0},         // a hidden instance first, no spawn routine
        {"41", "041-World2LevelE.room", 1},             // turrets
        {"72", "072-World3LevelJ.room", 2},
        {"91", "091-World4Level1.room", 3},
        {"110", "110-World5LevelD.room", 4},            // 44 routines
        {"133", "133-World5LevelY.room", 4},            // gates, turrets and portals mixed
        {"187", "187-World4Level4Goo.room", 3},         // a secret level of 30 gate routines
    };
    std::vector<std::string> files;
    for (const auto& r : kRooms) files.push_back(r.file);
    const std::string sources = CopyGame("room-skeletons", files);
    gamedata::GameSource game = gamedata::LoadGameSource(sources, GAME_LISTING);
    const char* kGoals[] = {"obj_goal", "obj_goal_forest", "obj_goal_volcano", "obj_goal_moon", "obj_goal_deathrealm"};
    for (const auto& r : kRooms) {
        SCOPED_TRACE(r.room);
        const gamedata::RoomSkeleton skeleton = gamedata::MakeRoomSkeleton(game, r.room);
        ASSERT_EQ(skeleton.fileName, r.file);
        const std::string path = sources + "/rooms/" + skeleton.fileName;
        std::ofstream(path, std::ios::binary) << skeleton.text;
        const gamedata::RoomSource room = gamedata::LoadRoomFile(path);
        const auto tiles = std::find_if(room.layers.begin(), room.layers.end(), [](const auto& l) { return l.name == "Tiles"; });
        ASSERT_NE(tiles, room.layers.end());
        EXPECT_EQ(tiles->tileset, r.world);
        const auto count = [&](const std::string& object) {
            return std::count_if(room.instances.begin(), room.instances.end(), [&](const auto& in) { return in.object == object; });
        };
        EXPECT_EQ(count(kGoals[r.world]), 1);
        ASSERT_EQ(count("obj_player_spawn"), 1);
        // The spawn marker (16 by 21 from its corner) stands on wall cells.
        const auto spawn = std::find_if(room.instances.begin(), room.instances.end(),
                                        [](const auto& in) { return in.object == "obj_player_spawn"; });
        const size_t below = size_t((spawn->y + 21) / 16 + 1), column = size_t(spawn->x / 16);
        EXPECT_EQ(tiles->grid.at(below - 1).at(column), '.');
        EXPECT_EQ(tiles->grid.at(below).at(column), '#');
    }
    game = gamedata::LoadGameSource(sources, GAME_LISTING);
    try {
        EXPECT_FALSE(gamedata::CompileGame(game).empty());
    } catch (const gamedata::SourceError& fault) {
        FAIL() << fault.what();
    }
}

TEST(RoomSkeleton, OnlyALevelRoomWithoutAFileGetsOne) {
    const gamedata::GameSource game = gamedata::LoadGameSource(GAME_SOURCES, GAME_LISTING);
    const struct {
        const char* room;
        const char* fault;
    } kCases[] = {
        {"18", "room World1LevelA already has a file"},
        {"World9LevelA", "no room World9LevelA"},
        {"1000", "no room 1000"},
        {"room_blank", "room room_blank is no level room (template meta)"},
    };
    for (const auto& c : kCases) {
        try {
            gamedata::MakeRoomSkeleton(game, c.room);
            ADD_FAILURE() << c.room << " got a skeleton";
        } catch (const gamedata::SourceError& fault) {
            EXPECT_NE(std::string(fault.what()).find(c.fault), std::string::npos) << fault.what();
        }
    }
}

TEST(RoomSkeleton, TheProgramWritesTheFileOnceAndNeverOverAnother) {
    const std::string sources = CopyGame("room-skeleton-program", {"035-World1LevelE.room"});
    const std::string path = sources + "/rooms/035-World1LevelE.room";
    const probe::RunResult first = probe::RunProgram(GAMEDATA_TOOL, {"skeleton", sources, GAME_LISTING, "World1LevelE"});
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(first.output, path + "\n");
    const std::string text = probe::ReadText(path);
    EXPECT_NE(text.find("room 35 World1LevelE\n"), std::string::npos);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "# worked on\n" << text;
    // The room now has a file: the tool refuses before it would write.
    const probe::RunResult second = probe::RunProgram(GAMEDATA_TOOL, {"skeleton", sources, GAME_LISTING, "35"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.output.find("already has a file"), std::string::npos) << second.output;
    EXPECT_EQ(probe::ReadText(path), "# worked on\n" + text);
}

}  // namespace
