#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include "datafile/DataFileWriter.h"
#include "datafile/GameChunks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// A game whose data file names the fixture library: the library loads from the game's folder
// beside the data file, its initialisation function runs at game start and its finalisation
// function at game end.
TEST(ExtensionStartup, LibraryFunctionsRunAtGameStartAndEnd) {
    const std::string folder = probe::MakeTestFolder("extension-startup");
    std::filesystem::copy_file(EXTENSION_FIXTURE_LIBRARY, folder + "/libfixture.so");
    probe::FixtureChanges changes;
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        datafile::ExtensionFunctionDef start, end;
        start.name = start.externalName = "announce_start";
        end.name = end.externalName = "announce_end";
        end.id = 1;
        datafile::ExtensionFileDef file;
        file.fileName = "fixture.dll";
        file.initFunction = "announce_start";
        file.finalFunction = "announce_end";
        file.functions = {start, end};
        datafile::ExtensionPackageDef package;
        package.name = "fixture";
        package.files = {file};
        datafile::WriteExtensions(writer, {package});
    };
    // A clock ends the game at its tenth step, so that the game ends as a player's does.
    changes.edit = [](datafile::GeneralHeader&, std::vector<datafile::ObjectDef>& objects,
                      std::vector<datafile::RoomDef>& rooms) {
        datafile::ObjectDef clock;
        clock.name = "obj_clock";
        clock.events = {{0, 0, probe::CLOCK_CREATE}, {3, 0, probe::CLOCK_STEP}};
        objects = {clock};
        datafile::RoomDef room;
        room.name = "rm_clock";
        room.speed = 60;
        room.instances = {datafile::RoomInstanceDef{}};
        rooms = {room};
    };
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string game = folder + "/data.win";
    ASSERT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
    const probe::RunResult run = probe::RunRunner({"-game", game});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const size_t start = run.output.find("fixture: initialisation function ran\n");
    const size_t end = run.output.find("fixture: finalisation function ran\n");
    ASSERT_NE(start, std::string::npos) << run.output;
    ASSERT_NE(end, std::string::npos) << run.output;
    EXPECT_LT(start, end);
    std::filesystem::remove_all(folder);
}

}  // namespace
