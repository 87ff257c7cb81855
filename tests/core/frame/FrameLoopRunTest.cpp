/*
 * Runs whole games through the probe runner and judges them by what they print. Each test edits
 * the probe data's objects, rooms and header, then Run writes that data to the test's folder,
 * starts the runner on it and returns its output and exit code. The event handlers are compiled
 * into the runner, and the data binds them to events by code. Because InOrder accepts other lines
 * between the expected ones, tests that must rule out extra events also search or count the
 * output.
 */
#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using datafile::GeneralHeader;
using datafile::ObjectDef;
using datafile::RoomDef;

// The probe runner on a game of its own, running real frames in a window of the offscreen video driver.
class FrameLoopRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before Run so that the runner inherits it; the last argument replaces a value
        // already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The folder is named after the running test, so that tests do not overwrite each other's
        // data.win.
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // A failed write is reported with EXPECT, since a function that returns a value cannot use
    // ASSERT; the runner is then started all the same.
    probe::RunResult Run(const probe::FixtureChanges& changes) {
        const std::string game = folder_ + "/data.win";
        EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
        return probe::RunRunner({"-game", game});
    }

    static ObjectDef Clock() {
        ObjectDef clock;
        clock.name = "obj_clock";
        // Each entry is event type, subtype and handler code: here create, step, alarm 0 and game
        // end.
        clock.events = {{0, 0, probe::CLOCK_CREATE},
                        {3, 0, probe::CLOCK_STEP},
                        {2, 0, probe::CLOCK_ALARM},
                        {7, 3, probe::CLOCK_GAME_END}};
        return clock;
    }

    // Makes a room with a single instance. The object is given by its index in the test's objects
    // list, so the order of that list matters; speed is in frames per second.
    static RoomDef RoomWith(const char* name, int32_t object, int32_t speed) {
        RoomDef room;
        room.name = name;
        room.speed = speed;
        datafile::RoomInstanceDef instance;
        instance.object = object;
        room.instances = {instance};
        return room;
    }

    std::string folder_;
};

TEST_F(FrameLoopRunTest, AClockFiresItsAlarmAtTheThirdStepAndEndsTheGameAtTheTenth) {
    probe::FixtureChanges changes;
    changes.edit = [](GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        header.majorVersion = 1;  // paced by the room's speed
        objects = {Clock()};
        rooms = {RoomWith("rm_clock", 0, 30)};
    };
    const probe::RunResult run = Run(changes);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    // The alarm is set to 3 before the loop and is counted down ahead of each Step event: 2 in
    // step 1, 1 in step 2, 0 in step 3. It therefore prints after step 2 and before step 3. Steps
    // 4 to 9 are not listed, as gaps are allowed.
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: alarm 0 set to 3\n", "Entering main loop.\n", "probe: step 1\n",
                                "probe: step 2\n", "probe: alarm 0\n", "probe: step 3\n", "probe: step 10\n",
                                "probe: game end\n"},
                               &missing))
        << missing << "\n" << run.output;
    // InOrder would not notice a step after the game end, so its absence is checked separately.
    EXPECT_EQ(run.output.find("probe: step 11\n"), std::string::npos);
    EXPECT_EQ(run.output.find("probe: alarm 0\n"), run.output.rfind("probe: alarm 0\n")) << "the alarm fires once";
}

TEST_F(FrameLoopRunTest, ARoomChangeInBeginStepSkipsTheRestOfThatFrame) {
    probe::FixtureChanges changes;
    changes.edit = [](GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        header.roomOrder = {0, 1};
        ObjectDef jumper;
        jumper.name = "obj_goto";
        // Alarm, step, end step, draw and GUI share one handler, so a single search for its line
        // shows whether any of them ran after the jump.
        jumper.events = {{3, 1, probe::GOTO_BEGIN_STEP}, {2, 0, probe::GOTO_LATER_EVENT},
                         {3, 0, probe::GOTO_LATER_EVENT}, {3, 2, probe::GOTO_LATER_EVENT},
                         {8, 0, probe::GOTO_LATER_EVENT}, {8, 64, probe::GOTO_LATER_EVENT}};
        objects = {Clock(), jumper};
        // The first room holds object 1, the jumper, and the second holds object 0, the clock. The
        // clock ends the game, so the run finishes only if the room change really happens.
        rooms = {RoomWith("rm_goto", 1, 60), RoomWith("rm_clock", 0, 60)};
    };
    const probe::RunResult run = Run(changes);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output, {"probe: goto begin step\n", "probe: alarm 0 set to 3\n", "probe: step 1\n",
                                            "probe: step 10\n", "probe: game end\n"},
                               &missing))
        << missing << "\n" << run.output;
    EXPECT_EQ(run.output.find("probe: goto later event"), std::string::npos) << run.output;
}

TEST_F(FrameLoopRunTest, ALoopingTimelineRunsItsMomentsAndStartsAgain) {
    probe::FixtureChanges changes;
    changes.edit = [](GeneralHeader&, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        ObjectDef runner;
        runner.name = "obj_timeline";
        runner.events = {{0, 0, probe::TIMELINE_CREATE}, {3, 1, probe::TIMELINE_BEGIN_STEP}, {3, 0, probe::TIMELINE_STEP}};
        objects = {runner};
        rooms = {RoomWith("rm_timeline", 0, 60)};
    };
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        const int32_t moment = probe::TIMELINE_MOMENT;
        // The moments sit at positions 0, 10 and 20. Position 0 runs in step 1, so position p runs
        // in step p + 1, up to 20 in step 21. The timeline then wraps, and moment 0 runs again in
        // step 22.
        datafile::WriteTimelines(writer, {{"tl_probe", false, {{0, moment}, {10, moment}, {20, moment}}}});
    };
    const probe::RunResult run = Run(changes);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: moment 0 in step 1\n", "probe: moment 10 in step 11\n",
                                "probe: moment 20 in step 21\n", "probe: moment 0 in step 22\n"},
                               &missing))
        << missing << "\n" << run.output;
    size_t lines = 0;
    // Searching on from one past each match counts the moment lines. Exactly four means that no
    // moment ran twice or between the expected steps.
    for (size_t at = run.output.find("probe: moment"); at != std::string::npos; at = run.output.find("probe: moment", at + 1))
        ++lines;
    EXPECT_EQ(lines, 4u) << run.output;
}

TEST_F(FrameLoopRunTest, ACallLaterOfThreeFramesFiresOnceInTheThirdStepAndIsGone) {
    probe::FixtureChanges changes;
    changes.edit = [](GeneralHeader&, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        ObjectDef later;
        later.name = "obj_later";
        later.events = {{0, 0, probe::LATER_CREATE}, {3, 1, probe::LATER_BEGIN_STEP}};
        objects = {later};
        rooms = {RoomWith("rm_later", 0, 60)};
    };
    const probe::RunResult run = Run(changes);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    // The source count is still 1 when step 3 reports it, the call fires after that line, and from
    // step 4 the count is 0. This shows both when it fires and that the source is removed
    // afterwards.
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: later step 1 sources 1\n", "probe: later step 3 sources 1\n",
                                "probe: later fired in step 3\n", "probe: later step 4 sources 0\n",
                                "probe: later step 5 sources 0\n"},
                               &missing))
        << missing << "\n" << run.output;
    // The ordered check would accept a second firing between its lines, so the firings are
    // counted.
    size_t firings = 0;
    for (size_t at = run.output.find("probe: later fired"); at != std::string::npos;
         at = run.output.find("probe: later fired", at + 1))
        ++firings;
    EXPECT_EQ(firings, 1u) << run.output;
}

// The one test that runs in real time, since pacing is what it checks: a second of current_time
// at room speed 60 never holds more than about 60 frames, however idle the machine. Every frame is
// drawn and presented in software, so a loaded machine (or a sanitizer build) fits any number fewer,
// and no lower bound holds under every load: how long each wait is, is checked on a stepped clock
// in FramePacingTest.
TEST_F(FrameLoopRunTest, ARoomAtSpeedSixtyRunsAboutSixtyFramesASecond) {
    probe::FixtureChanges changes;
    changes.edit = [](GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        header.majorVersion = 1;
        ObjectDef pace;
        pace.name = "obj_pace";
        pace.events = {{3, 0, probe::PACE_STEP}};
        objects = {pace};
        rooms = {RoomWith("rm_pace", 0, 60)};
    };
    const probe::RunResult run = Run(changes);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const size_t at = run.output.find("probe: paced ");
    // This has to stop the test: the next statement uses the position as an offset into the text,
    // and npos would point far outside it.
    ASSERT_NE(at, std::string::npos) << run.output;
    const int frames = std::atoi(run.output.c_str() + at + std::strlen("probe: paced "));
    // The limit of 70 leaves ten frames of slack over the nominal 60, while a loop that did not
    // wait would run well past it.
    EXPECT_LE(frames, 70);
}

TEST_F(FrameLoopRunTest, AMapPostedFromAnotherThreadArrivesAsAnAsyncEvent) {
    probe::FixtureChanges changes;
    changes.edit = [](GeneralHeader&, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        ObjectDef async;
        async.name = "obj_async";
        // Event 7, 69 receives the posted map; the step handler reports what async_load holds
        // afterwards.
        async.events = {{0, 0, probe::ASYNC_CREATE}, {7, 69, probe::ASYNC_OTHER_69}, {3, 0, probe::ASYNC_STEP}};
        objects = {async};
        rooms = {RoomWith("rm_async", 0, 60)};
    };
    const probe::RunResult run = Run(changes);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    // The map's key can be read during the event, and async_load is back at -1 by the following
    // step, so handlers must not rely on it outside the event.
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: async 69 keys: source value\n", "probe: step after async, async_load=-1\n"},
                               &missing))
        << missing << "\n" << run.output;
}

// Compiled code calls the instance entry points directly in a running room: a target of the region
// is deactivated and activated again, then every target is destroyed.
TEST_F(FrameLoopRunTest, CompiledCodeDeactivatesByRegionAndDestroysThroughTheEntryPoints) {
    probe::FixtureChanges changes;
    changes.edit = [](GeneralHeader&, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        ObjectDef keeper;
        keeper.name = "obj_keeper";
        keeper.events = {{3, 0, probe::KEEPER_STEP}};
        ObjectDef target;
        target.name = "obj_target";
        objects = {keeper, target};
        RoomDef room = RoomWith("rm_keeper", 0, 60);
        // The keeper stands at 300 and the targets at 10 and 200, far enough apart for a region to
        // take in one target without the other.
        room.instances[0].x = room.instances[0].y = 300;
        int32_t id = room.instances[0].id;
        for (const int32_t at : {10, 200}) {
            datafile::RoomInstanceDef instance;
            instance.object = probe::KEEPER_TARGET_OBJECT;
            // Ids count on from the keeper's, so that no two instances in the room share one.
            instance.id = ++id;
            instance.x = instance.y = at;
            room.instances.push_back(instance);
        }
        rooms = {room};
    };
    const probe::RunResult run = Run(changes);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    // The live targets go from 2 to 1, back to 2 and then to 0. The keeper has to survive its own
    // calls to print the last line.
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: keeper sees 2 targets\n", "probe: deactivated region, 1 targets live\n",
                                "probe: activated region, 2 targets live\n",
                                "probe: destroyed targets, 0 live, keeper live\n"},
                               &missing))
        << missing << "\n" << run.output;
}

}  // namespace
