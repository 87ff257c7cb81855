// The real runner on a probe game whose object builds a sequence and a curve through the sequence
// and curve builtins and struct member writes alone, and reads them back through the query
// builtins.
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SequenceBuilderProbe, ASequenceAScriptBuildsReadsBackAsBuilt) {
    const std::string folder = probe::MakeTestFolder("SequenceBuilderProbe");
    probe::FixtureChanges changes;
    changes.edit = [](datafile::GeneralHeader&, std::vector<datafile::ObjectDef>& objects,
                      std::vector<datafile::RoomDef>& rooms) {
        datafile::ObjectDef builder;
        builder.name = "obj_seqbuilder";
        builder.events = {datafile::EventDef{0, 0, probe::SEQUENCE_BUILDER_CREATE}};
        objects = {builder};
        rooms.resize(1);
        rooms[0].instances = {datafile::RoomInstanceDef{}};
    };
    const std::string path = folder + "/data.win";
    ASSERT_TRUE(probe::WriteBytes(path, probe::BuildProbeData(changes)));
    const probe::RunResult run = probe::RunRunner({"-game", path, "-headless"});
    std::filesystem::remove_all(folder);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // A sequence takes the tracks of a written array in reverse order: position first.
    EXPECT_NE(run.output.find("probe: built seq_built length=40 types=3,1 keyframes=2,1 sprite=4,40 "
                              "position=0,10;20,50,-1 curve=built rise=25\n"),
              std::string::npos)
        << run.output;
}

}  // namespace
