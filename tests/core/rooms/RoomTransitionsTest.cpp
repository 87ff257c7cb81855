// The real runner on probe games: the order of a room's creation, the load errors of damaged rooms
// and objects, a game that ends before its first room, and shutdown with CleanUp handlers.
#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Edit = std::function<void(datafile::GeneralHeader&, std::vector<datafile::ObjectDef>&,
                                std::vector<datafile::RoomDef>&)>;

class RoomTransitionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder carries the test's name, so two tests of this fixture do not write the same
        // data file.
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Builds the probe's data file with the given changes, writes it to the test's folder and runs
    // the runner on it as a separate process. A second call in the same test overwrites the file
    // of the first, so the returned result is all that stays of a run.
    probe::RunResult Run(const probe::FixtureChanges& changes, bool headless = true) {
        const std::string path = folder_ + "/data.win";
        // An ASSERT cannot be used here, because it returns without a value and this function has
        // one to return. A failed write is reported and the runner is still started.
        EXPECT_TRUE(probe::WriteBytes(path, probe::BuildProbeData(changes)));
        std::vector<std::string> arguments = {"-game", path};
        if (headless) arguments.push_back("-headless");
        return probe::RunRunner(arguments);
    }

    std::string folder_;
};

TEST_F(RoomTransitionsTest, FirstRoomRunsCreationEventsAndCodeInOrder) {
    const probe::RunResult run = Run({});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    // The object's own event comes before the placed instance's code in both phases, precreate and
    // create. The game start, the room's creation code and the room start follow once the instance
    // is complete, and the main loop is entered after that.
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"Done ObjectLists\n", "About to startroom\n", "probe: object precreate\n",
                                "probe: instance precreate code\n", "probe: object create\n",
                                "probe: instance creation code\n", "probe: game start\n", "probe: room create\n",
                                "probe: room start\n", "Entering main loop.\n"},
                               &missing))
        << "missing or out of order: " << missing << "\n" << run.output;
}

// Shutdown deletes the running room, whose instances get their CleanUp events; the handlers may
// still call builtins.
TEST_F(RoomTransitionsTest, CleanUpAtShutdownStillReachesTheBuiltins) {
    const probe::RunResult run = Run({});
    // The first check is what shows that the handler ran; the absence of the other line would also
    // hold for a run without any CleanUp event.
    EXPECT_NE(run.output.find("probe: cleanup, builtins alive\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("builtins gone"), std::string::npos);
}

// The last collection at shutdown runs the dispose methods of what the game left; they too may
// still call builtins.
TEST_F(RoomTransitionsTest, DisposeMethodsAtShutdownStillReachTheBuiltins) {
    probe::FixtureChanges changes;
    // The same two scripts as in the next test, where they end the game before a room is entered.
    // The dispose line therefore has to come from the shutdown, not from a frame of play.
    changes.globalScripts = {probe::GLOBAL_SCRIPT, probe::GAME_END_SCRIPT};
    const probe::RunResult run = Run(changes, false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("probe: dispose, builtins alive\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("builtins gone"), std::string::npos);
}

TEST_F(RoomTransitionsTest, GameEndedBeforeTheFirstRoomEndsTheGame) {
    probe::FixtureChanges changes;
    changes.globalScripts = {probe::GLOBAL_SCRIPT, probe::GAME_END_SCRIPT};
    const probe::RunResult run = Run(changes, false);
    // Tells an ordinary end from a crash, which an exit code alone might not make clear.
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Game ended before loading first room\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("probe: room create"), std::string::npos) << "no room is entered";
}

// Each case makes the probe's objects or rooms impossible in one way; the runner must refuse the
// data file with exit code 1, say why, and never crash or hang.
TEST_F(RoomTransitionsTest, ImpossibleObjectsAndRoomsFailTheLoad) {
    using datafile::GeneralHeader;
    using datafile::ObjectDef;
    using datafile::RoomDef;
    // The edit is applied to the probe's header, objects and rooms before the data file is built;
    // the reason is text that the runner's output must contain.
    struct Case {
        const char* name;
        Edit edit;
        const char* reason;
    };
    // Code references are broken in two ways. CODE_COUNT and 4000 lie past the script table, while
    // OBJECT_CREATE in a room and ROOM_CREATE in an object are existing entries that belong to the
    // other kind of owner. Both ways must end in the same message, so a range check alone would
    // not pass these cases.
    const Case cases[] = {
        {"object that is its own parent",
         [](GeneralHeader&, std::vector<ObjectDef>& o, std::vector<RoomDef>&) { o[0].parent = 0; },
         "Object obj_probe: Creating a cycle in the parent relation.\n"},
        {"two objects that are each other's parent",
         [](GeneralHeader&, std::vector<ObjectDef>& o, std::vector<RoomDef>&) {
             // Object 0 stays out of the cycle, which runs 1 to 2 to 1, so a check that looks at
             // the first object alone would miss it. The reason leaves out the object's name and
             // so fits whichever of the two is reported.
             o.resize(3);
             o[1].name = "obj_a";
             o[1].parent = 2;
             o[2].name = "obj_b";
             o[2].parent = 1;
         },
         "Creating a cycle in the parent relation.\n"},
        {"event code past the script table",
         [](GeneralHeader&, std::vector<ObjectDef>& o, std::vector<RoomDef>&) { o[0].events[1].codeIndex = probe::CODE_COUNT; },
         "Object 0 refers to code that does not exist\n"},
        {"room creation code past the script table",
         [](GeneralHeader&, std::vector<ObjectDef>&, std::vector<RoomDef>& r) { r[0].creationCode = 4000; },
         "Room rm_probe refers to code that does not exist\n"},
        {"placed instance's code past the script table",
         [](GeneralHeader&, std::vector<ObjectDef>&, std::vector<RoomDef>& r) { r[0].instances[0].preCreateCode = probe::CODE_COUNT; },
         "Room rm_probe refers to code that does not exist\n"},
        {"an object's handler as room creation code",
         [](GeneralHeader&, std::vector<ObjectDef>&, std::vector<RoomDef>& r) { r[0].creationCode = probe::OBJECT_CREATE; },
         "Room rm_probe refers to code that does not exist\n"},
        {"room code as an object's handler",
         [](GeneralHeader&, std::vector<ObjectDef>& o, std::vector<RoomDef>&) { o[0].events[1].codeIndex = probe::ROOM_CREATE; },
         "Object 0 refers to code that does not exist\n"},
        {"nine backgrounds",
         [](GeneralHeader&, std::vector<ObjectDef>&, std::vector<RoomDef>& r) { r[0].backgrounds.resize(9); },
         "Room rm_probe has more than 8 backgrounds or views\n"},
        {"nine views",
         [](GeneralHeader&, std::vector<ObjectDef>&, std::vector<RoomDef>& r) { r[0].views.resize(9); },
         "Room rm_probe has more than 8 backgrounds or views\n"},
        {"empty room order",
         [](GeneralHeader& h, std::vector<ObjectDef>&, std::vector<RoomDef>&) { h.roomOrder.clear(); },
         "The game has no room to start in\n"},
        {"room order naming a missing room",
         [](GeneralHeader& h, std::vector<ObjectDef>&, std::vector<RoomDef>&) { h.roomOrder = {0, 5}; },
         "The room order names room 5, which does not exist\n"},
        {"room order naming a hole in the room table",
         [](GeneralHeader& h, std::vector<ObjectDef>&, std::vector<RoomDef>& r) {
             // Puts an empty slot in front, which moves rm_probe to index 1. Index 0 is then
             // inside the table but names no room, so comparing it with the table's size is not
             // enough to catch it.
             r.insert(r.begin(), RoomDef());
             r[0].empty = true;
             h.roomOrder = {0};
         },
         "The room order names room 0, which does not exist\n"},
    };
    // Each case runs in its own process and is checked with EXPECT, so one that fails does not
    // keep the later ones from running.
    for (const Case& c : cases) {
        probe::FixtureChanges changes;
        changes.edit = c.edit;
        const probe::RunResult run = Run(changes);
        EXPECT_TRUE(run.exited) << c.name << " crashed:\n" << run.output;
        EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find("Failed to load the game\n"), std::string::npos) << c.name;
    }
    // Global initialisation code runs with the global object as self: an object's handler there
    // would write instance slots past it.
    probe::FixtureChanges changes;
    // Replaces the whole list of global scripts by an object's handler. The index is inside the
    // table, so it has to be refused for the kind of code it names; the 2 in the message is that
    // index.
    changes.globalScripts = {probe::OBJECT_CREATE};
    const probe::RunResult run = Run(changes);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Code 2 is no script's global code\n"), std::string::npos) << run.output;
}

// Up to eight backgrounds and views, and tiles, are a room the runner accepts.
TEST_F(RoomTransitionsTest, FullRoomLoads) {
    probe::FixtureChanges changes;
    // Eight is the largest count accepted, the counterpart of the two cases with nine above. The
    // added entries keep their default values.
    changes.edit = [](datafile::GeneralHeader&, std::vector<datafile::ObjectDef>&, std::vector<datafile::RoomDef>& r) {
        r[0].backgrounds.resize(8);
        r[0].views.resize(8);
        r[0].tiles.resize(3);
    };
    const probe::RunResult run = Run(changes);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The exit code shows that the data loaded; this line shows that the room was also entered.
    EXPECT_NE(run.output.find("probe: room start\n"), std::string::npos);
}

}  // namespace
