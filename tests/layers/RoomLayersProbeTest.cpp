// The real runner on a probe game whose room has named layers of every type the room data knows.
#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using datafile::RoomLayerDef;

// Builds a probe game whose first room gets an instances, a tiles, a background and an effect
// layer, runs it headless in the real runner and checks the text it printed. The edit callback
// changes the room record while the data file is put together, and the file must be on disk before
// the run starts. The expected lines come in ascending depth, from -10 to 300, not in the order
// the record lists the layers.
TEST(RoomLayersProbe, TheRunningRoomHoldsTheLayersOfItsRecord) {
    const std::string folder = probe::MakeTestFolder("RoomLayersProbe");
    probe::FixtureChanges changes;
    changes.edit = [](datafile::GeneralHeader&, std::vector<datafile::ObjectDef>&, std::vector<datafile::RoomDef>& rooms) {
        RoomLayerDef instances;
        instances.name = "Instances";
        instances.id = 10;
        instances.depth = 100;
        // These three ids are what the printed "instance 3" counts for this layer.
        instances.instances = {7, 8, 9};
        RoomLayerDef tiles;
        tiles.name = "Walls";
        tiles.id = 11;
        tiles.type = RoomLayerDef::TILES;
        tiles.depth = 200;
        tiles.tileSet = 0;
        tiles.tilesWide = 2;
        tiles.tilesHigh = 2;
        tiles.cells = {1, 0, 0, 2};
        RoomLayerDef background;
        background.name = "Sky";
        background.id = 12;
        background.type = RoomLayerDef::BACKGROUND;
        background.depth = 300;
        RoomLayerDef effect;
        effect.name = "Tint";
        effect.id = 13;
        effect.type = RoomLayerDef::EFFECT;
        effect.depth = -10;
        effect.effectType = "_filter_tint";
        effect.properties = {{1, "g_TintCol", "#FF808080"}, {0, "g_Strength", "0.5"}};
        // The effect layer is last in the record but has the lowest depth, so its line must come
        // first.
        rooms[0].layers = {instances, tiles, background, effect};
    };
    const std::string path = folder + "/data.win";
    ASSERT_TRUE(probe::WriteBytes(path, probe::BuildProbeData(changes)));
    const probe::RunResult run = probe::RunRunner({"-game", path, "-headless"});
    // The folder goes before the expectations, so a failing one leaves nothing behind; the output
    // is already held in run.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: room start\n", "probe: layer 13 depth -10 Tint:\n",
                                // The placed instance has no element in the record: it gets a
                                // dynamic layer for its depth, with the next id after the data's.
                                "probe: layer 14 depth 0 -: instance 1\n",
                                "probe: layer 10 depth 100 Instances: instance 3\n",
                                "probe: layer 11 depth 200 Walls: tilemap 1\n",
                                "probe: layer 12 depth 300 Sky: background 1\n"},
                               &missing))
        << "missing or out of order: " << missing << "\n"
        << run.output;
}

}  // namespace
