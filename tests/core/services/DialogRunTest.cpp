#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Without a display to answer on, every dialog of a headless run goes to the console, answers as
// cancelled and lets the run go on.
TEST(DialogRunTest, AHeadlessRunPrintsItsDialogsAndDoesNotWait) {
    const std::string folder = probe::MakeTestFolder("DialogRunTest");
    probe::FixtureChanges changes;
    changes.edit = [](datafile::GeneralHeader&, std::vector<datafile::ObjectDef>& objects,
                      std::vector<datafile::RoomDef>& rooms) {
        datafile::ObjectDef dialog;
        dialog.name = "obj_dialog";
        dialog.events = {{0, 0, probe::DIALOG_CREATE}};
        objects = {dialog};
        datafile::RoomDef room;
        room.name = "rm_dialog";
        room.instances = {datafile::RoomInstanceDef{}};
        rooms = {room};
    };
    const std::string game = folder + "/data.win";
    ASSERT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
    const probe::RunResult run = probe::RunRunner({"-game", game, "-headless"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe message\n", "probe question?\n", "probe prompt\nprobe default\n",
                                "probe async message\n", "probe: dialogs question=0 string='' async="},
                               &missing))
        << missing << "\n" << run.output;
}

}  // namespace
