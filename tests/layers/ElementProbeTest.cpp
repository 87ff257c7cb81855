// The real runner on a room whose elements a script places through the element builtins: a
// background stretched across the room, a sprite, a tile and a sequence, and the sequence paused
// for ten steps and played again. The texture page's image is a stand-in that does not decode, so
// the sprite draws white under each element's blend.
#include "support/ImageCompare.h"
#include "support/ProbeElements.h"
#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using datafile::RoomLayerDef;

RoomLayerDef AssetsLayer(const char* name, int32_t id, int32_t depth) {
    RoomLayerDef layer;
    layer.name = name;
    layer.id = id;
    layer.type = RoomLayerDef::ASSETS;
    layer.depth = depth;
    return layer;
}

TEST(ElementProbe, ElementsPlacedByScriptShowAndThePausedSequenceStandsStill) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string folder = probe::MakeTestFolder("ElementProbe");
    probe::FixtureChanges changes;
    changes.edit = [](datafile::GeneralHeader& header, std::vector<datafile::ObjectDef>& objects,
                      std::vector<datafile::RoomDef>& rooms) {
        header.windowWidth = 96;
        header.windowHeight = 64;
        datafile::ObjectDef elements;
        elements.name = "obj_elements";
        elements.events = {{0, 0, probe::ELEMENTS_CREATE}, {3, 0, probe::ELEMENTS_STEP}};
        objects = {elements};
        datafile::RoomDef room;
        room.name = "rm_elements";
        room.width = 96;
        room.height = 64;
        room.instances = {datafile::RoomInstanceDef{}};
        room.layers = {AssetsLayer("Front", probe::ELEMENTS_FRONT_LAYER, 0),
                       AssetsLayer("Back", probe::ELEMENTS_BACK_LAYER, 100)};
        rooms = {room};
    };
    changes.chunksBeforeRooms = [](datafile::DataFileWriter& writer) {
        datafile::PageEntryDef entry;
        entry.width = entry.cropWidth = entry.originalWidth = 16;
        entry.height = entry.cropHeight = entry.originalHeight = 16;
        const std::vector<datafile::Ref> entries = datafile::WriteTexturePageEntries(writer, {entry});
        datafile::TexturePageDef page;
        page.image = {0x66, 0x69, 0x6F, 0x71, 2, 0, 1, 0, 0, 0, 0, 0, 0xBF, 0x40};
        datafile::WriteTexturePages(writer, {page});
        datafile::SpriteDef sprite;
        sprite.name = "spr_square";
        sprite.width = sprite.height = 16;
        sprite.frameCount = 1;
        sprite.frameEntries = {0};
        datafile::WriteSprites(writer, {sprite}, true, entries);
        datafile::SequenceDef sequence;
        sequence.name = "seq_square";
        sequence.playbackSpeed = 1;
        sequence.playbackSpeedType = 1;
        sequence.length = 60;
        datafile::SequenceTrackDef graphic;
        graphic.model = "GraphicTrack";
        graphic.name = "spr_square";
        datafile::SequenceKeyframeDef key;
        key.length = 60;
        datafile::SequenceChannelDef channel;
        channel.fields = {datafile::SequenceFieldDef::Word(0)};  // sprite 0
        key.channels = {channel};
        graphic.keyframes = {key};
        sequence.tracks = {graphic};
        datafile::WriteSequences(writer, {sequence});
    };
    const std::string path = folder + "/data.win";
    ASSERT_TRUE(probe::WriteBytes(path, probe::BuildProbeData(changes)));
    const std::string dump = folder + "/frame5.png";
    const probe::RunResult run = probe::RunRunnerDumpingFrame(path, 5, dump);
    testimage::Image image;
    const bool dumped = testimage::ReadPng(dump, &image);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: elements background 1 sprite 1 tile 1 sequence 1 shown 1\n",
                                "probe: elements step 2 head 2 paused 0\n", "probe: elements step 3 head 3 paused 1\n",
                                "probe: elements step 12 head 3 paused 1\n",
                                "probe: elements step 13 head 3 paused 0\n",
                                "probe: elements step 14 head 4 paused 0\n",
                                "probe: elements step 18 head 8 paused 0\n"},
                               &missing))
        << "missing or out of order: " << missing << "\n"
        << run.output;
    // Left to right on the dark blue background stretched over the room: the red sprite, the green
    // tile and the white sprite of the sequence, each 16 pixels square.
    ASSERT_TRUE(dumped) << run.output;
    EXPECT_TRUE(testimage::MatchesGolden(image, "elements_probe"));
}

}  // namespace
