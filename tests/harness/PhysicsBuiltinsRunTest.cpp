// The probe's physics room, made and driven through the physics builtins alone: a box dropped with
// a push onto a ground, a box swinging from a hinge, and a box of particles poured at step 60. Its
// printed positions match a reviewed run, and its last frame, drawn by the world's and the swing's
// debug drawing and the particles' sprites, matches its golden.
#include "support/GameHarness.h"
#include "support/ImageCompare.h"
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/ProbePhysics.h"
#include "support/RunnerProcess.h"

#include "platform/displaydevice/FrameDump.h"
#include "sprites/SpriteWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using datafile::ObjectDef;
using datafile::RoomDef;

constexpr int kWidth = 320, kHeight = 240;
constexpr int32_t kSwingId = 100004, kFallerId = 100005;

std::string WriteGame(const std::string& folder) {
    probe::FixtureChanges changes;
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        datafile::WriteSprites(writer, {BoxSprite("spr_dot", 4)});
    };
    changes.edit = [](datafile::GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        header.gameSpeed = 60;
        // No object uses physics by itself: the game asks for collision pairs, whose categories let
        // the faller meet the ground.
        header.functionClassifications |= datafile::FEATURE_COLLISION_PAIRS;
        header.windowWidth = kWidth;
        header.windowHeight = kHeight;
        auto named = [](const char* name, std::vector<datafile::EventDef> events) {
            ObjectDef object;
            object.name = name;
            object.events = std::move(events);
            return object;
        };
        objects = {named("obj_director", {{0, 0, probe::PHYSICS_DIRECTOR_CREATE},
                                          {3, 0, probe::PHYSICS_DIRECTOR_STEP},
                                          {8, 0, probe::PHYSICS_DIRECTOR_DRAW}}),
                   named("obj_ground", {}), named("obj_hinge", {}),
                   named("obj_swing", {{3, 2, probe::PHYSICS_BODY_END_STEP}, {8, 0, probe::PHYSICS_SWING_DRAW}}),
                   named("obj_faller", {{0, 0, probe::PHYSICS_FALLER_CREATE},
                                        {3, 2, probe::PHYSICS_BODY_END_STEP},
                                        {4, probe::PHYSICS_GROUND_OBJECT, probe::PHYSICS_CONTACT}})};
        RoomDef room;
        room.name = "rm_physics_builtins";
        room.width = kWidth;
        room.height = kHeight;
        room.speed = 60;
        room.colour = 0x302020;
        auto at = [](float x, float y, int32_t object, int32_t id) {
            datafile::RoomInstanceDef instance;
            instance.x = int32_t(x);
            instance.y = int32_t(y);
            instance.object = object;
            instance.id = id;
            return instance;
        };
        room.instances = {at(0, 0, probe::PHYSICS_DIRECTOR_OBJECT, 100001),
                          at(probe::PHYSICS_GROUND_X, probe::PHYSICS_GROUND_Y, probe::PHYSICS_GROUND_OBJECT, 100002),
                          at(probe::PHYSICS_HINGE_X, probe::PHYSICS_HINGE_Y, probe::PHYSICS_HINGE_OBJECT, 100003),
                          at(probe::PHYSICS_SWING_X, probe::PHYSICS_SWING_Y, probe::PHYSICS_SWING_OBJECT, kSwingId),
                          at(probe::PHYSICS_FALLER_X, probe::PHYSICS_FALLER_Y, probe::PHYSICS_FALLER_OBJECT, kFallerId)};
        rooms = {room};
    };
    const std::string game = folder + "/data.win";
    EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
    return game;
}

struct Sample {
    int step, id;
    double x, y, angle;
};
// Reviewed: the faller starts at 0.78125 m/s to the right (an impulse of 2 on 2.56 kg) and falls
// freely until it lands on the ground's top (y + 8 = 152, less the engine's skin of 0.15 pixels) at
// step 78; the swing falls round the hinge from the horizontal, 60 pixels out, its angle following.
const Sample kSamples[] = {
    {1, kSwingId, 260.0000, 60.0275, -0.0262},   {1, kFallerId, 80.1302, 60.0278, 0.0000},
    {30, kSwingId, 258.6520, 72.6468, -12.1681}, {30, kFallerId, 83.9062, 72.9167, 0.0000},
    {60, kSwingId, 241.0816, 103.7299, -46.7885}, {60, kFallerId, 87.8123, 110.8333, 0.0000},
    {80, kSwingId, 211.4938, 118.8888, -78.9560}, {80, kFallerId, 90.0589, 143.8529, -0.0061},
};

TEST(PhysicsBuiltinsRunTest, APushedBoxASwingAndAPourMatchTheirRecordedRun) {
    const std::string folder = probe::MakeTestFolder("PhysicsBuiltinsRunTest");
    const std::string game = WriteGame(folder);
    const std::string dump = folder + "/last.png";
    setenv("RUNNER_DUMP_FRAME", (std::to_string(probe::PHYSICS_LAST_STEP) + ":" + dump).c_str(), 1);
    platform::FrameDump_Restart();
    {
        harness::GameHarness run{harness::Options(game)};
        ASSERT_TRUE(run.boot());
        std::map<std::pair<int, int>, Sample> seen;
        for (int step = 1; step <= probe::PHYSICS_LAST_STEP; step++) {
            const size_t before = run.console().size();
            ASSERT_EQ(run.run(1), 1) << step;
            for (size_t i = before; i < run.console().size(); i++) {
                Sample sample{step, 0, 0, 0, 0};
                if (std::sscanf(run.console()[i].c_str(), "probe: body %d %lf %lf %lf", &sample.id, &sample.x,
                                &sample.y, &sample.angle) == 4)
                    seen[{step, sample.id}] = sample;
            }
        }
        for (const Sample& expected : kSamples) {
            const auto found = seen.find({expected.step, expected.id});
            ASSERT_NE(found, seen.end()) << expected.step << " " << expected.id;
            EXPECT_NEAR(found->second.x, expected.x, 0.01) << expected.step << " " << expected.id;
            EXPECT_NEAR(found->second.y, expected.y, 0.01) << expected.step << " " << expected.id;
            EXPECT_NEAR(found->second.angle, expected.angle, 0.01) << expected.step << " " << expected.id;
        }
        std::vector<std::string> probeLines, errors;
        for (const std::string& line : run.console()) {
            if (line.rfind("probe: physics", 0) == 0) probeLines.push_back(line);
            if (line.find("ERROR") != std::string::npos || line.find("rror") != std::string::npos)
                errors.push_back(line);
        }
        EXPECT_EQ(probeLines, (std::vector<std::string>{"probe: physics joint 1", "probe: physics group 0 count 36"}));
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    unsetenv("RUNNER_DUMP_FRAME");
    platform::FrameDump_Restart();
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(dump, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "physics_builtins_probe", {2, 16}));
    std::filesystem::remove_all(folder);
}

}  // namespace
