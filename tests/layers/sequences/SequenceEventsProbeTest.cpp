// The real runner on probe games whose rooms play sequences, running frames under the offscreen
// video driver: where the sequences' events and messages fall in the step, and an instance that a
// sequence moves, hides, stops and, when its element goes, destroys.
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using datafile::EventDef;
using datafile::ObjectDef;
using datafile::RoomDef;
using datafile::RoomLayerDef;
using datafile::SequenceChannelDef;
using datafile::SequenceDef;
using datafile::SequenceKeyframeDef;
using datafile::SequenceTrackDef;
using Field = datafile::SequenceFieldDef;

constexpr int32_t kAssetsLayer = 10;
constexpr int32_t kInstancesLayer = 11;

SequenceKeyframeDef At(float frame, float length, std::vector<SequenceChannelDef> channels) {
    return {frame, length, 0, 0, std::move(channels)};
}
// A channel's fields of a message key with one message, or of a moment key calling the function.
SequenceChannelDef Texts(const char* text) { return {0, {Field::Word(1), Field::Text(text)}, false, {}}; }
// A real key's fields: its value, no embedded curve, no curve.
SequenceChannelDef RealKey(int32_t channel, float value) {
    return {channel, {Field::Real(value), Field::Word(0), Field::Word(-1)}, false, {}};
}
SequenceChannelDef WordKey(int32_t word) { return {0, {Field::Word(uint32_t(word))}, false, {}}; }

SequenceTrackDef Track(const char* model, const char* name, std::vector<SequenceKeyframeDef> keyframes) {
    SequenceTrackDef track;
    track.model = model;
    track.name = name;
    track.keyframes = std::move(keyframes);
    return track;
}

// A sequence whose head moves one frame a game frame.
SequenceDef FramePaced(const char* name, float length, int32_t mode) {
    SequenceDef sequence;
    sequence.name = name;
    sequence.length = length;
    sequence.loopmode = mode;
    sequence.playbackSpeed = 1;
    sequence.playbackSpeedType = 1;
    return sequence;
}

// A room with one instance of object 0 on an instances layer, and the sequence 0 placed on an
// assets layer.
RoomDef SequenceRoom() {
    RoomDef room;
    room.name = "rm_sequences";
    room.instances = {datafile::RoomInstanceDef{}};
    RoomLayerDef instances;
    instances.name = "Instances";
    instances.id = kInstancesLayer;
    instances.type = RoomLayerDef::INSTANCES;
    instances.instances = {100001};
    RoomLayerDef assets;
    assets.name = "Assets";
    assets.id = kAssetsLayer;
    assets.type = RoomLayerDef::ASSETS;
    assets.depth = -100;
    assets.sequences = {{"placed", 0}};
    room.layers = {instances, assets};
    return room;
}

class SequenceEventsProbe : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    probe::RunResult Run(const probe::FixtureChanges& changes) {
        const std::string game = folder_ + "/data.win";
        EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
        return probe::RunRunner({"-game", game});
    }

    // The lines of the output that start with the prefix.
    static std::vector<std::string> Lines(const std::string& output, const std::string& prefix) {
        std::vector<std::string> lines;
        std::istringstream stream(output);
        for (std::string line; std::getline(stream, line);) {
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
        return lines;
    }

    std::string folder_;
};

TEST_F(SequenceEventsProbe, TheStepRunsSequencesBeforeInstancesAndSpriteMessagesAfterThem) {
    probe::FixtureChanges changes;
    changes.extraScripts = {{"seq_step_begin", probe::SEQUENCE_ORDER_BEGIN},
                            {"seq_step", probe::SEQUENCE_ORDER_STEP},
                            {"seq_step_end", probe::SEQUENCE_ORDER_END},
                            {"seq_moment", probe::SEQUENCE_ORDER_MOMENT}};
    changes.chunksBeforeRooms = [](datafile::DataFileWriter& writer) {
        // A sprite whose two frames play through its sequence, a frame a game frame, with a
        // message at each of the first frames; the head crosses one a step.
        datafile::SpriteDef sprite;
        sprite.name = "spr_talker";
        sprite.frameCount = 2;
        sprite.hasSequence = true;
        sprite.sequence = FramePaced("spr_talker", 4, 1);
        sprite.sequence.tracks = {Track("SpriteFramesTrack", "frames",
                                        {At(0, 1, {WordKey(0)}), At(1, 1, {WordKey(1)}), At(2, 1, {WordKey(0)}),
                                         At(3, 1, {WordKey(1)})})};
        sprite.sequence.messageKeyframes = {At(0, 1, {Texts("blink")}), At(1, 1, {Texts("blink")})};
        datafile::WriteSprites(writer, {sprite}, true, {});
        SequenceDef placed = FramePaced("seq_order", 60, 1);
        placed.eventFunctions = {{3, "seq_step"}, {4, "seq_step_begin"}, {5, "seq_step_end"}};
        placed.messageKeyframes = {At(0, 1, {Texts("hello")}), At(1, 1, {Texts("hello")})};
        placed.momentKeyframes = {At(0, 1, {Texts("seq_moment")}), At(1, 1, {Texts("seq_moment")})};
        datafile::WriteSequences(writer, {placed});
    };
    changes.edit = [](datafile::GeneralHeader&, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        ObjectDef order;
        order.name = "obj_seqorder";
        order.sprite = 0;
        const int32_t code = probe::SEQUENCE_ORDER_EVENT;
        order.events = {EventDef{3, 1, code}, EventDef{3, 0, code}, EventDef{3, 2, code}, EventDef{7, 76, code}};
        objects = {order};
        rooms = {SequenceRoom()};
    };
    const probe::RunResult run = Run(changes);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The Begin Step handler counts the steps, so a sequence's begin-step method still prints the
    // count of the step before.
    std::vector<std::string> expected;
    for (int step = 1; step <= probe::SEQUENCE_ORDER_LAST_STEP; ++step) {
        const std::string at = "probe: order " + std::to_string(step) + " ";
        expected.insert(expected.end(), {"probe: order " + std::to_string(step - 1) + " seq_step_begin",
                                         at + "begin step", at + "broadcast sequence event hello", at + "seq_moment",
                                         at + "seq_step", at + "step", at + "broadcast sprite event blink",
                                         at + "seq_step_end", at + "end step"});
    }
    EXPECT_EQ(Lines(run.output, "probe: order"), expected) << run.output;
}

TEST_F(SequenceEventsProbe, AnInstanceTrackMovesHidesAndFinallyDestroysItsInstance) {
    probe::FixtureChanges changes;
    changes.chunksBeforeRooms = [](datafile::DataFileWriter& writer) {
        // Object 0 from x 0 to 100 over frames 0 to 60 of a sequence of 80 played once.
        SequenceDef placed = FramePaced("seq_move", 80, 0);
        SequenceTrackDef position = Track("RealTrack", "position",
                                          {At(0, 1, {RealKey(0, 0), RealKey(1, 0)}), At(60, 1, {RealKey(0, 100), RealKey(1, 0)})});
        position.subType = 14;
        position.interpolation = 1;
        SequenceTrackDef mover = Track("InstanceTrack", "mover", {At(0, 60, {WordKey(0)})});
        mover.children = {position};
        placed.tracks = {mover};
        datafile::WriteSequences(writer, {placed});
    };
    changes.edit = [](datafile::GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        header.lastInstanceId = 100001;  // the room's own instance: made ones come after it
        ObjectDef mover;
        mover.name = "obj_seqmover";
        mover.events = {EventDef{3, 0, probe::SEQUENCE_MOVER_STEP}, EventDef{1, 0, probe::SEQUENCE_MOVER_DESTROY}};
        ObjectDef keeper;
        keeper.name = "obj_seqkeeper";
        keeper.events = {EventDef{3, 0, probe::SEQUENCE_KEEPER_STEP}};
        objects = {mover, keeper};
        rooms = {SequenceRoom()};
        rooms[0].instances[0].object = 1;
    };
    const probe::RunResult run = Run(changes);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> lines = Lines(run.output, "probe: mover head=");
    ASSERT_EQ(lines.size(), size_t(probe::SEQUENCE_KEEPER_DESTROY_STEP)) << run.output;
    for (size_t i = 0; i < lines.size(); ++i) {
        double head = 0, x = 0;
        int visible = -1;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "probe: mover head=%lf x=%lf visible=%d", &head, &x, &visible), 3)
            << lines[i];
        const double step = double(i + 1);
        EXPECT_EQ(head, std::min(step, 80.0)) << "once: the head stops at the end; " << lines[i];
        EXPECT_EQ(visible, step < 60 ? 1 : 0) << "shown inside its key only; " << lines[i];
        if (step < 60) {
            EXPECT_NEAR(x, step * 100 / 60, 1e-3) << lines[i];
        }
    }
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: keeper deletes the sequence element\n", "probe: mover destroyed\n"}, &missing))
        << missing << "\n" << run.output;
}

}  // namespace
