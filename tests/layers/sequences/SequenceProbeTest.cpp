// The real runner on a probe game with curves, sequences, a sprite with a sequence, and a room that
// places a sequence element and lists a sequence: the elements' sequence instances run the
// sequences' create events when the room starts and their clean-up events when it goes.
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using datafile::RoomLayerDef;

TEST(SequenceProbe, SequenceElementsRunTheirEventsAsTheRoomComesAndGoes) {
    const std::string folder = probe::MakeTestFolder("SequenceProbe");
    probe::FixtureChanges changes;
    changes.extraScripts = {{"seq_created", probe::SEQUENCE_CREATED}, {"seq_cleaned", probe::SEQUENCE_CLEANED}};
    changes.chunksBeforeRooms = [](datafile::DataFileWriter& writer) {
        datafile::WriteAnimCurves(writer, {{"ac_bounce", {{"y", 2, 16, {{0, 0}, {1, 1}}}}}});
        datafile::SpriteDef sprite;
        sprite.name = "spr_animated";
        sprite.hasSequence = true;
        sprite.sequence.xorigin = 4;
        sprite.sequence.yorigin = 2;
        datafile::WriteSprites(writer, {sprite}, true, {});
        datafile::SequenceDef placed, listed;
        placed.name = "seq_placed";
        listed.name = "seq_listed";
        for (datafile::SequenceDef* sequence : {&placed, &listed}) {
            // Both sequences name the same two scripts, for event 0 when an instance is created
            // and event 2 when it is cleaned up, so each instance prints one message of each kind.
            sequence->eventFunctions = {{0, "seq_created"}, {2, "seq_cleaned"}};
        }
        datafile::WriteSequences(writer, {placed, listed});
    };
    changes.edit = [](datafile::GeneralHeader&, std::vector<datafile::ObjectDef>&, std::vector<datafile::RoomDef>& rooms) {
        RoomLayerDef assets;
        assets.name = "Assets";
        assets.id = 10;
        assets.type = RoomLayerDef::ASSETS;
        // The element places sequence 0, the first one written.
        assets.sequences = {{"placed", 0}};
        rooms[0].layers = {assets};
        // Index 1 is the listed sequence. Index 7 names none, as only two are written, and the run
        // must get past it without a report or a failing exit code.
        rooms[0].sequences = {1, 7};
    };
    const std::string path = folder + "/data.win";
    ASSERT_TRUE(probe::WriteBytes(path, probe::BuildProbeData(changes)));
    const probe::RunResult run = probe::RunRunner({"-game", path, "-headless"});
    // The output is already held in run, so the folder can go before the checks, and a failing
    // check leaves no files behind.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const auto count = [&](const std::string& text) {
        size_t found = 0;
        for (size_t at = run.output.find(text); at != std::string::npos; at = run.output.find(text, at + 1)) ++found;
        return found;
    };
    // One creation comes from the placed element and one from the valid entry of the room's list.
    EXPECT_EQ(count("probe: sequence created on instance"), 2u) << run.output;
    // The two creations must be split evenly between the sequences. The line break in the text
    // keeps sequence 1 from matching a longer number such as 10.
    EXPECT_EQ(count("of sequence 0\n"), count("of sequence 1\n")) << run.output;
    EXPECT_EQ(count("probe: sequence cleaned on instance"), 2u) << run.output;
    EXPECT_EQ(run.output.find("Couldn't create new sequence instance"), std::string::npos) << run.output;
}

}  // namespace
