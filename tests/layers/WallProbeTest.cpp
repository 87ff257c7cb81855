// The real runner on a level built as the game builds its walls: a tile set, a room with a named
// tiles layer, and a handler that writes a ring of wall cells there and probes them every step.
// The tile set's page is a stand-in image that does not decode, so its tiles draw white.
#include "support/ImageCompare.h"
#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using datafile::RoomLayerDef;

TEST(WallProbe, AWallRingBuiltInCreateIsFoundWhereItWasWritten) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string folder = probe::MakeTestFolder("WallProbe");
    probe::FixtureChanges changes;
    changes.edit = [](datafile::GeneralHeader& header, std::vector<datafile::ObjectDef>& objects,
                      std::vector<datafile::RoomDef>& rooms) {
        header.windowWidth = 128;
        header.windowHeight = 96;
        datafile::ObjectDef walls;
        walls.name = "obj_walls";
        walls.events = {{0, 0, probe::WALLS_CREATE}, {3, 0, probe::WALLS_STEP}};
        objects = {walls};
        RoomLayerDef tiles;
        tiles.name = "Walls";
        tiles.id = 3;
        tiles.type = RoomLayerDef::TILES;
        tiles.depth = 100;
        tiles.tileSet = 0;
        datafile::RoomDef room;
        room.name = "rm_walls";
        room.width = 128;
        room.height = 96;
        room.instances = {datafile::RoomInstanceDef{}};
        room.layers = {tiles};
        rooms = {room};
    };
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        datafile::PageEntryDef entry;
        entry.width = entry.cropWidth = entry.originalWidth = 32;
        entry.height = entry.cropHeight = entry.originalHeight = 16;
        const std::vector<datafile::Ref> entries = datafile::WriteTexturePageEntries(writer, {entry});
        datafile::TexturePageDef page;
        page.image = {0x66, 0x69, 0x6F, 0x71, 2, 0, 1, 0, 0, 0, 0, 0, 0xBF, 0x40};
        datafile::WriteTexturePages(writer, {page});
        datafile::TileSetDef set;
        set.name = "ts_walls";
        set.pageEntry = 0;
        set.tileCount = 2;
        set.tileColumns = 2;
        set.frames = {0, 1};
        datafile::WriteTileSets(writer, {set}, entries);
    };
    const std::string path = folder + "/data.win";
    ASSERT_TRUE(probe::WriteBytes(path, probe::BuildProbeData(changes)));
    const std::string dump = folder + "/frame3.png";
    const probe::RunResult run = probe::RunRunnerDumpingFrame(path, 3, dump);
    testimage::Image image;
    const bool dumped = testimage::ReadPng(dump, &image);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: walls built 24 cells on layer 3\n", "probe: walls at (8, 8): 1\n",
                                "probe: walls at (40, 40): 0\n", "probe: walls at (120, 88): 1\n",
                                "probe: walls at (72, 8): 1\n", "probe: walls at (200, 200): -1\n"},
                               &missing))
        << "missing or out of order: " << missing << "\n"
        << run.output;
    // The ring of 16-pixel walls around the room's edge, drawn by the room's tiles layer.
    ASSERT_TRUE(dumped) << run.output;
    EXPECT_TRUE(testimage::MatchesGolden(image, "probe_walls"));
}

}  // namespace
