// A sequence that a script puts together through the struct properties alone, from objects as
// their constructors make them: it plays on a sequence element, a script's write to a node holds
// while its parameter is claimed, and the collector keeps and then frees what the script holds.
#include "ScriptPropertyAccess.h"
#include "SequencePlaybackSupport.h"
#include "SequenceTestSupport.h"

#include "core/frame/FrameLoop.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using sequences::MakeArray;
using sequences::ReadProperty;
using sequences::ReadPropertyObjects;
using sequences::ReadPropertyReal;
using sequences::WriteProperty;

// What the script made, beyond the sequence.
struct ScriptBuilt {
    CSequenceBaseTrack* group = nullptr;
    CSequenceBaseTrack* position = nullptr;
    CSequenceBaseTrack* colour = nullptr;
    std::vector<TVObjectBase*> objects;  // everything made, the sequence's stores included
};

template <typename T>
T* Made(ScriptBuilt& built, T* object) {
    built.objects.push_back(object);
    return object;
}

// A real key of the channel with the value.
CRealTrackKey* RealKey(ScriptBuilt& built, int32_t channel, double value) {
    auto* key = Made(built, new CRealTrackKey());
    WriteProperty(key, "channel", RealValue(channel));
    WriteProperty(key, "value", RealValue(value));
    return key;
}

// A keyframe over [frame, frame + length) holding the keys.
template <typename K>
Keyframe<K>* NewKeyframe(ScriptBuilt& built, double frame, double length, std::initializer_list<RValue> keys) {
    auto* keyframe = Made(built, new Keyframe<K>());
    WriteProperty(keyframe, "frame", RealValue(frame));
    WriteProperty(keyframe, "length", RealValue(length));
    WriteProperty(keyframe, "channels", MakeArray(keys));
    return keyframe;
}

// A looping sequence of 60 frames, one frame per step: a group track whose position goes from
// (0, 0) at frame 0 to (30, 15) at frame 30, and whose multiply colour follows a curve of its own
// from 0 to 1 over the 60 frames.
ScriptBuilt BuildByProperties(CSequence* sequence) {
    ScriptBuilt built;
    Made(built, sequence);
    Made(built, sequence->messageEvents);
    Made(built, sequence->moments);
    WriteProperty(sequence, "name", StringValue("seq_script"));
    WriteProperty(sequence, "length", RealValue(60));
    WriteProperty(sequence, "loopmode", RealValue(SEQUENCE_LOOP));
    WriteProperty(sequence, "playbackSpeed", RealValue(1));
    WriteProperty(sequence, "playbackSpeedType", RealValue(1));

    built.position = Made(built, Track_Create(TRACK_REAL));
    Made(built, built.position->GetKeyframeStore());
    WriteProperty(built.position, "name", StringValue("position"));
    WriteProperty(built.position, "interpolation", RealValue(1));
    auto* start = NewKeyframe<CRealTrackKey>(built, 0, 1, {ObjectValue(RealKey(built, 0, 0)), ObjectValue(RealKey(built, 1, 0))});
    auto* end = NewKeyframe<CRealTrackKey>(built, 30, 1, {ObjectValue(RealKey(built, 0, 30)), ObjectValue(RealKey(built, 1, 15))});
    WriteProperty(built.position, "keyframes", MakeArray({ObjectValue(start), ObjectValue(end)}));

    auto* rise = Made(built, new CAnimCurveChannel());
    std::vector<RValue> points;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{1.0, 255.0}}) {
        auto* point = Made(built, new CCurvePoint());
        WriteProperty(point, "posx", RealValue(x));
        WriteProperty(point, "value", RealValue(y));
        points.push_back(ObjectValue(point));
    }
    WriteProperty(rise, "points", MakeArray(points));
    auto* curve = Made(built, new CAnimCurve());
    WriteProperty(curve, "channels", MakeArray({ObjectValue(rise)}));
    auto* colourKey = Made(built, new CColorTrackKey());
    WriteProperty(colourKey, "channel", RealValue(0));
    WriteProperty(colourKey, "curve", ObjectValue(curve));
    built.colour = Made(built, Track_Create(TRACK_COLOUR));
    Made(built, built.colour->GetKeyframeStore());
    WriteProperty(built.colour, "name", StringValue("blend_multiply"));
    WriteProperty(built.colour, "interpolation", RealValue(1));
    WriteProperty(built.colour, "keyframes",
                  MakeArray({ObjectValue(NewKeyframe<CColorTrackKey>(built, 0, 60, {ObjectValue(colourKey)}))}));

    built.group = Made(built, Track_Create(TRACK_GROUP));
    WriteProperty(built.group, "tracks", MakeArray({ObjectValue(built.position), ObjectValue(built.colour)}));
    WriteProperty(sequence, "tracks", MakeArray({ObjectValue(built.group)}));
    return built;
}

using ScriptBuiltPlayback = sequences::PlaybackWorld;

TEST_F(ScriptBuiltPlayback, ASequenceBuiltThroughItsPropertiesPlays) {
    CSequence* sequence = g_SequenceManager.CreateSequence();
    const ScriptBuilt built = BuildByProperties(sequence);
    ASSERT_EQ(built.position->parent, built.group);
    CLayerSequenceElement* element = Place(sequence);
    CSequenceInstance* instance = InstanceOf(element);
    Run_Update();
    EXPECT_EQ(ReadPropertyReal(instance, "elementID"), element->id);
    EXPECT_EQ(instance->elementID, element->id) << "remembered for the next read";
    RValue playing = ReadProperty(instance, "sequence");
    EXPECT_EQ(playing.object, sequence);
    const std::vector<TVObjectBase*> nodes = ReadPropertyObjects(instance, "activeTracks");
    ASSERT_EQ(nodes.size(), 1u);
    TVObjectBase* node = nodes[0];
    RValue track = ReadProperty(node, "track");
    EXPECT_EQ(track.object, built.group);
    float lastRed = -1;
    for (int frame = 1; frame <= 30; ++frame) {
        const double head = ReadPropertyReal(instance, "headPosition");
        EXPECT_FLOAT_EQ(ReadPropertyReal(node, "posx"), head) << frame;
        EXPECT_FLOAT_EQ(ReadPropertyReal(node, "posy"), head / 2) << frame;
        const double red = ReadPropertyReal(node, "colormultiply", 1);
        EXPECT_GT(red, lastRed) << "the curve raises the colour; frame " << frame;
        EXPECT_LE(red, 1.0);
        lastRed = float(red);
        Run_Update();
    }
}

// A creation parameter sets its value at the first evaluation and then leaves the node alone: a
// script's write to the node holds. A plain parameter sets it again at every evaluation.
TEST_F(ScriptBuiltPlayback, AScriptWriteToAClaimedParameterHolds) {
    CSequence* sequence = g_SequenceManager.CreateSequence();
    const ScriptBuilt built = BuildByProperties(sequence);
    built.position->creationFlag = 1;
    CSequenceInstance* instance = InstanceOf(Place(sequence));
    Run_Update();
    TVObjectBase* node = ReadPropertyObjects(instance, "activeTracks").at(0);
    WriteProperty(node, "posx", RealValue(42));
    EXPECT_FLOAT_EQ(static_cast<TrackEvalNode*>(node)->matrix[12], 42.0f) << "the matrix is rebuilt at once";
    for (int frame = 0; frame < 5; ++frame) {
        Run_Update();
        EXPECT_FLOAT_EQ(ReadPropertyReal(node, "posx"), 42.0f) << frame;
    }
    RValue matrix = ReadProperty(node, "matrix", 12);
    EXPECT_FLOAT_EQ(matrix.real, 42.0f);

    built.position->creationFlag = 0;
    WriteProperty(node, "posx", RealValue(42));
    Run_Update();
    EXPECT_FLOAT_EQ(ReadPropertyReal(node, "posx"), ReadPropertyReal(instance, "headPosition")) << "not claimed: played over";
}

using ScriptBuiltSoak = sequences::SequenceTest;

// The script holds the sequence, one of its tracks, a keyframe and a key, read back through the
// properties; garbage of the same kind is made and dropped every frame.
TEST_F(ScriptBuiltSoak, WhatAScriptHoldsLivesAndGoesOnceDropped) {
    TVObjectBase* holder = NewHolder();
    ScriptBuilt held = BuildByProperties(new CSequence());
    CSequence* sequence = static_cast<CSequence*>(held.objects[0]);
    Hold(holder, "sequence", sequence);
    Hold(holder, "track", ReadPropertyObjects(held.group, "tracks").at(1));
    TVObjectBase* keyframe = ReadPropertyObjects(held.position, "keyframes").at(1);
    Hold(holder, "keyframe", keyframe);
    Hold(holder, "key", ReadPropertyObjects(keyframe, "channels").at(0));
    for (int frame = 0; frame < 40; ++frame) {
        BuildByProperties(new CSequence());
        CollectVerified(frame % 5 == 4 ? -1 : 0);
    }
    for (TVObjectBase* object : held.objects) ASSERT_TRUE(IsLive(object));

    // Without the sequence the held track keeps its parent and what hangs from it.
    const TVObjectBase* moments = sequence->moments;
    Drop(holder, "sequence");
    for (int i = 0; i < 3; ++i) CollectVerified(-1);
    EXPECT_FALSE(IsLive(sequence));
    EXPECT_FALSE(IsLive(moments));
    EXPECT_TRUE(IsLive(held.group));
    EXPECT_TRUE(IsLive(held.position));

    for (const char* name : {"track", "keyframe", "key"}) Drop(holder, name);
    for (int i = 0; i < 3; ++i) CollectVerified(-1);
    GC_CollectAll();
    GC_CollectAll();
    int live = 0;
    for (TVObjectBase* object : held.objects) live += IsLive(object);
    EXPECT_EQ(live, 0);
}

}  // namespace
