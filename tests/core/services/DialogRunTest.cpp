#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The game with obj_dialog alone, written into the test's folder; answers its path.
std::string WriteDialogGame(const std::string& folder) {
    probe::FixtureChanges changes;
    changes.edit = [](datafile::GeneralHeader&, std::vector<datafile::ObjectDef>& objects,
                      std::vector<datafile::RoomDef>& rooms) {
        datafile::ObjectDef dialog;
        dialog.name = "obj_dialog";
        dialog.events = {{0, 0, probe::DIALOG_CREATE}, {7, 63, probe::DIALOG_OTHER_63}};
        objects = {dialog};
        datafile::RoomDef room;
        room.name = "rm_dialog";
        room.instances = {datafile::RoomInstanceDef{}};
        rooms = {room};
    };
    const std::string game = folder + "/data.win";
    EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
    return game;
}

// Without a display to answer on, every dialog of a headless run goes to the console, answers as
// cancelled and lets the run go on.
TEST(DialogRunTest, AHeadlessRunPrintsItsDialogsAndDoesNotWait) {
    const std::string game = WriteDialogGame(probe::MakeTestFolder("DialogRunTest"));
    const probe::RunResult run = probe::RunRunner({"-game", game, "-headless"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe message\n", "probe question?\n", "probe prompt\nprobe default\n",
                                "probe async 1\none\n", "probe: dialogs question=0 string='' async="},
                               &missing))
        << missing << "\n" << run.output;
}

// On the offscreen driver nobody sees a dialog either: the frames run, and the two asynchronous
// inputs answer as cancelled in the order they were asked for. The second opens when the async pass
// takes the first one's answer, just before the first one's event.
TEST(DialogRunTest, AnOffscreenRunDeliversItsCancelledDialogsInOrder) {
    const std::string game = WriteDialogGame(probe::MakeTestFolder("DialogRunTestOffscreen"));
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const probe::RunResult run = probe::RunRunner({"-game", game});
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe message\n", "probe question?\n", "probe prompt\nprobe default\n",
                                "probe async 1\none\n", "probe: dialogs question=0 string='' async=0,1\n",
                                "probe async 2\ntwo\n", "probe: dialog event id=0 status=0 result=''\n",
                                "probe: dialog event id=1 status=0 result=''\n"},
                               &missing))
        << missing << "\n" << run.output;
}

}  // namespace
