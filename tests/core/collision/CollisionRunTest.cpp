#include "sprites/SpriteWorld.h"
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using datafile::GeneralHeader;
using datafile::ObjectDef;
using datafile::RoomDef;

// Runs the probe game, under the probe runner on the offscreen video driver, with a 16 x 16 box
// sprite, the objects `first` and a solid wall of that sprite, and the one room.
probe::RunResult RunWithWall(const std::string& folderName, const ObjectDef& first, const RoomDef& room) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string folder = probe::MakeTestFolder(folderName);
    probe::FixtureChanges changes;
    changes.extraChunks = [](datafile::DataFileWriter& writer) { datafile::WriteSprites(writer, {BoxSprite("spr_box", 16)}); };
    changes.edit = [&](GeneralHeader&, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        ObjectDef wall;
        wall.name = "obj_wall";
        wall.sprite = 0;
        wall.solid = true;
        objects = {first, wall};
        rooms = {room};
    };
    const std::string game = folder + "/data.win";
    if (probe::WriteBytes(game, probe::BuildProbeData(changes))) return probe::RunRunner({"-game", game});
    ADD_FAILURE() << "cannot write " << game;
    return {};
}

// A 16 x 16 mover with hspeed 2 runs from x = 0 towards a solid wall at x = 40.
TEST(CollisionRunTest, AMoverThatMeetsASolidWallEndsTheStepAtItsPreviousPosition) {
    ObjectDef bumper;
    bumper.name = "obj_bumper";
    bumper.sprite = 0;
    bumper.events = {{0, 0, probe::BUMPER_CREATE}, {4, 1, probe::BUMPER_COLLISION}, {3, 2, probe::BUMPER_END_STEP}};
    RoomDef room;
    room.name = "rm_collision";
    datafile::RoomInstanceDef wallInstance;
    wallInstance.object = 1;
    wallInstance.x = 40;
    wallInstance.id = 100002;
    room.instances = {datafile::RoomInstanceDef{}, wallInstance};
    const probe::RunResult run = RunWithWall("CollisionRunTest", bumper, room);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // At step 12 the boxes touch without overlapping; at step 13 the mover overlaps the wall and is
    // put back, and stays there every step after.
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: bumper end step 12 x=24\n", "probe: collision in step 13 x=24 xprevious=24\n",
                                "probe: bumper end step 13 x=24\n", "probe: collision in step 14 x=24 xprevious=24\n",
                                "probe: bumper end step 14 x=24\n"},
                               &missing))
        << missing << "\n" << run.output;
    EXPECT_EQ(run.output.find("probe: collision in step 12"), std::string::npos) << run.output;
}

// Compiled code calls place_meeting, instance_place_list and move_and_collide by their resolved
// ids in a room with two walls; the nearer wall (placed second) comes first in the ordered list.
TEST(CollisionRunTest, CompiledCodeCallsThePlacementBuiltinsByTheirResolvedIds) {
    ObjectDef prober;
    prober.name = "obj_prober";
    prober.sprite = 0;
    prober.events = {{3, 0, probe::PROBER_STEP}};
    RoomDef room;
    room.name = "rm_walls";
    datafile::RoomInstanceDef far, near;
    far.object = near.object = 1;
    far.x = 40;
    far.id = 100002;
    near.x = 24;
    near.id = 100003;
    room.instances = {datafile::RoomInstanceDef{}, far, near};
    const probe::RunResult run = RunWithWall("CollisionBuiltinsRunTest", prober, room);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: place_meeting 1\n", "probe: instance_place_list 2: 100003 100002\n",
                                "probe: move_and_collide 100003"},
                               &missing))
        << missing << "\n" << run.output;
}

}  // namespace
