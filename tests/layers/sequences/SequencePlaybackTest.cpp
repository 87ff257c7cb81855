// Playback of sequences on layers: heads move by speed and mode, tracks evaluate into nodes that
// are reused, parameters reach the nodes and pass to the children.
#include "SequencePlaybackSupport.h"

#include "core/frame/FrameLoop.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "simulation/FrameClock.h"

#include <gtest/gtest.h>

namespace {

using sequences::PlaybackWorld;
using Playback = PlaybackWorld;

// Takes two channels, of which channel 0 lands in a node's posx and channel 1 in its posy.
constexpr int32_t kPosition = 14;
constexpr int32_t kBlendMultiply = 10;

TEST_F(Playback, PlaybackModesAtTheEnds) {
    // One sequence of 60 frames serves all the rows. The length explains their numbers: a loop
    // takes 60.5 back to 0.5, and ping-pong reflects 61 to 120 - 61 = 59 and turns around. From
    // 121 it has crossed two ends, so it lands on 1 and faces forward again.
    CSequence& sequence = *NewSequence(60, SEQUENCE_LOOP);
    const struct {
        const char* name;
        int32_t mode;
        float head, direction;
        float wantHead, wantDirection;
        bool finished, wrapped;
    } cases[] = {
        {"loop past the end", SEQUENCE_LOOP, 60.5f, 1, 0.5f, 1, false, true},
        {"loop inside", SEQUENCE_LOOP, 30, 1, 30, 1, false, false},
        {"loop below 0", SEQUENCE_LOOP, -0.5f, -1, 59.5f, -1, false, true},
        {"once past the end", SEQUENCE_PLAY_ONCE, 61, 1, 60, 1, true, true},
        {"once below 0 backward", SEQUENCE_PLAY_ONCE, -1, -1, 0, -1, true, true},
        {"once at 0 backward", SEQUENCE_PLAY_ONCE, 0, -1, 0, -1, true, true},
        {"once at 0 forward", SEQUENCE_PLAY_ONCE, 0, 1, 0, 1, false, false},
        {"once at the end backward", SEQUENCE_PLAY_ONCE, 60, -1, 60, -1, false, false},
        {"ping-pong over the end", SEQUENCE_PING_PONG, 61, 1, 59, -1, false, true},
        {"ping-pong below 0", SEQUENCE_PING_PONG, -1, -1, 1, 1, false, true},
        {"ping-pong two passes on", SEQUENCE_PING_PONG, 121, 1, 1, 1, false, true},
        {"unknown mode", 7, 80, 1, 80, 1, false, false},
    };
    for (const auto& c : cases) {
        sequence.loopmode = c.mode;
        float head = c.head, direction = c.direction;
        // The flags start at finished true and wrapped false. A row that wants finished false
        // therefore passes only if the call clears it itself, and one that wants wrapped true only
        // if the call sets it.
        bool finished = true, wrapped = false;
        CSequence::WrapHeadPosition(&sequence, head, direction, finished, wrapped);
        EXPECT_EQ(head, c.wantHead) << c.name;
        EXPECT_EQ(direction, c.wantDirection) << c.name;
        EXPECT_EQ(finished, c.finished) << c.name;
        EXPECT_EQ(wrapped, c.wrapped) << c.name;
    }
}

TEST_F(Playback, TheHeadMovesBySpeedPerSecondAtTheGameRate) {
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    sequence->playbackSpeed = 30;
    // Type 0 counts the speed in frames per second, so one update moves the head by speed over
    // game rate: 30 / 60 = 0.5, from 10 to 10.5. NewSequence sets type 1, which is per game frame.
    sequence->playbackSpeedType = 0;
    CLayerSequenceElement* element = Place(sequence);
    CSequenceInstance* instance = InstanceOf(element);
    instance->headPosition = 10;
    // The clock is global and outlives the test, so its rate is kept here and put back at the end.
    const double savedRate = GameSpeedClock.fps;
    GameSpeedClock.fps = 60;
    g_SequenceManager.UpdateElement(element, false);
    EXPECT_EQ(instance->headPosition, 10.5f);
    EXPECT_EQ(instance->previousHeadPosition, 10.0f);
    instance->speedScale = -1;
    g_SequenceManager.UpdateElement(element, false);
    // Two updates at scale -1 go from 10.5 over 10 to 9.5, which is below the starting point and
    // so can't be mistaken for a head that merely stopped.
    g_SequenceManager.UpdateElement(element, false);
    EXPECT_EQ(instance->headPosition, 9.5f) << "a negative speed scale plays backward";
    GameSpeedClock.fps = savedRate;
}

TEST_F(Playback, AFinishedInstanceWaitsForItsElementToChange) {
    CSequence* sequence = NewSequence(60, SEQUENCE_PLAY_ONCE);
    CLayerSequenceElement* element = Place(sequence);
    CSequenceInstance* instance = InstanceOf(element);
    // The head moves one frame per update, so 61 updates cover the 60 frames with one to spare.
    // Play once holds the head at the length instead of letting it reach 61.
    for (int frame = 0; frame < 61; ++frame) g_SequenceManager.UpdateElement(element, false);
    EXPECT_EQ(instance->headPosition, 60.0f);
    EXPECT_TRUE(instance->finished);
    instance->headPosition = 30;  // as a script moves it, before it raises the flag
    g_SequenceManager.UpdateElement(element, false);
    EXPECT_EQ(instance->headPosition, 30.0f) << "finished: not updated";
    // The flag makes the update look at a finished instance again. Head 30 lies inside 0 to 60, so
    // finished is cleared, and the flags go back to 0. Movement resumes only with the update after
    // that, from 30 to 31.
    element->changedFlags = SEQUENCE_ELEMENT_CHANGED_HEAD;
    g_SequenceManager.UpdateElement(element, false);
    EXPECT_FALSE(instance->finished) << "the head is back inside";
    EXPECT_EQ(instance->headPosition, 30.0f) << "the update that clears finished does not move the head";
    EXPECT_EQ(element->changedFlags, 0u);
    g_SequenceManager.UpdateElement(element, false);
    EXPECT_EQ(instance->headPosition, 31.0f);
}

TEST_F(Playback, ADrawOnlyUpdateOfAnUnchangedElementDoesNothing) {
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    // The group track gives the second update something to evaluate. Without a track there would
    // be no node to tell an update that ran from one that was skipped.
    AddTrack(sequence, Track_Create(TRACK_GROUP));
    CLayerSequenceElement* element = Place(sequence);
    g_SequenceManager.UpdateElement(element, true);
    EXPECT_FALSE(InstanceOf(element)->started);
    EXPECT_EQ(InstanceOf(element)->activeTracks, nullptr);
    // With a change flagged, the draw-only update does evaluate the tracks and builds the nodes,
    // but still at head 0.
    element->changedFlags = SEQUENCE_ELEMENT_CHANGED_POSITION;
    g_SequenceManager.UpdateElement(element, true);
    EXPECT_EQ(InstanceOf(element)->headPosition, 0.0f) << "draw-only never moves the head";
    EXPECT_NE(InstanceOf(element)->activeTracks, nullptr);
}

TEST_F(Playback, NodesAreReusedAndReadAgainOnlyWhenTheirHeadOrParentChanged) {
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    CSequenceBaseTrack* parent = Track_Create(TRACK_GROUP);
    CSequenceBaseTrack* child = Track_Create(TRACK_GROUP);
    AddTrack(sequence, parent);
    AddChild(parent, child);
    // Parent and child get different positions, so the checks below can tell whose values a node
    // holds. The child's node keeps its own 7 and 8 and does not add the parent's 5 and 6.
    AddParameter(parent, kPosition, {{0, 60, 5, 6}});
    CSequenceRealTrack* childPosition = AddParameter(child, kPosition, {{0, 60, 7, 8}});
    CLayerSequenceElement* element = Place(sequence);
    CSequenceInstance* instance = InstanceOf(element);
    g_SequenceManager.UpdateElement(element, false);
    TrackEvalNode* parentNode = instance->activeTracks;
    ASSERT_NE(parentNode, nullptr);
    TrackEvalNode* childNode = parentNode->firstChild;
    ASSERT_NE(childNode, nullptr);
    EXPECT_EQ(parentNode->track, parent);
    EXPECT_EQ(childNode->parent, parentNode);
    EXPECT_EQ(childNode->posx, 7.0f);
    EXPECT_EQ(childNode->posy, 8.0f);
    EXPECT_EQ(parentNode->matrix[12], 5.0f) << "the node's matrix places it";

    instance->paused = 1;
    Keyframe<CRealTrackKey>* keyframe = childPosition->Store()->At(0);
    // The key changes while the head stands still. A node decides by its head whether to read its
    // track again, so even a keyframe marked as changed does not reach it yet.
    keyframe->channels->Find(0)->value->value = 9;
    keyframe->MarkChanged();
    element->changedFlags = SEQUENCE_ELEMENT_CHANGED_POSITION;
    g_SequenceManager.UpdateElement(element, true);
    EXPECT_EQ(instance->activeTracks, parentNode);
    EXPECT_EQ(parentNode->firstChild, childNode);
    EXPECT_EQ(childNode->posx, 7.0f) << "the head did not move: the node keeps its values";

    // No head inside the sequence equals -1, so the parent counts as not yet evaluated at the
    // current head. The child's own evaluated head is left alone, so the new 9 can reach it only
    // through the parent.
    parentNode->evaluatedHead = -1;
    // An update clears the changed flags, so they must be raised again or the draw-only update
    // would return without evaluating.
    element->changedFlags = SEQUENCE_ELEMENT_CHANGED_POSITION;
    g_SequenceManager.UpdateElement(element, true);
    EXPECT_EQ(childNode->posx, 9.0f) << "a re-evaluated parent forces its children";
}

TEST_F(Playback, BlendColoursPassToTheChildren) {
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    CSequenceBaseTrack* parent = Track_Create(TRACK_GROUP);
    CSequenceBaseTrack* blended = Track_Create(TRACK_GROUP);
    CSequenceBaseTrack* plain = Track_Create(TRACK_GROUP);
    AddTrack(sequence, parent);
    AddChild(parent, blended);
    AddChild(parent, plain);
    AddColour(parent, kBlendMultiply, 0x80FF00FFu, 60);   // red 1, green 0, blue 1, alpha 0.5
    AddColour(blended, kBlendMultiply, 0xFF808080u, 60);  // red, green, blue 0.5, alpha 1
    CLayerSequenceElement* element = Place(sequence);
    g_SequenceManager.UpdateElement(element, false);
    const TrackEvalNode* mixed = InstanceOf(element)->activeTracks->firstChild;
    // Each channel is the product of parent and child: red 1 * 0.5, green 0 * 0.5, blue 1 * 0.5,
    // alpha 0.5 * 1. A byte of 0x80 is 128 / 255, about 0.502, hence the tolerance of 0.01.
    const float expected[] = {0.5f, 0, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(mixed->colormultiply[i], expected[i], 0.01f) << i;
    // The second child has no colour track of its own and takes the parent's colour unchanged.
    // Nodes are linked in the order of their tracks, so it follows the blended one.
    const float parentOnly[] = {1, 0, 1, 0.5f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(mixed->next->colormultiply[i], parentOnly[i], 0.01f) << i;
}

TEST_F(Playback, TheLaterSubTrackWinsUnlessItOnlySetsTheFirstValue) {
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    CSequenceBaseTrack* later = Track_Create(TRACK_GROUP);
    CSequenceBaseTrack* creation = Track_Create(TRACK_GROUP);
    CSequenceBaseTrack* first = Track_Create(TRACK_GROUP);
    // The nodes come out in this order, so below node, node->next and node->next->next belong to
    // later, creation and first.
    for (CSequenceBaseTrack* track : {later, creation, first}) AddTrack(sequence, track);
    AddParameter(later, kPosition, {{0, 60, 5}});
    AddParameter(later, kPosition, {{0, 60, 8}});
    AddParameter(creation, kPosition, {{0, 60, 5}});
    // Same values as on the track before, but the second parameter is a creation one. The position
    // is already set when its turn comes, so 5 stays where the plain parameter gave 8.
    AddParameter(creation, kPosition, {{0, 60, 8}}, true);
    CSequenceRealTrack* once = AddParameter(first, kPosition, {{0, 60, 3}}, true);
    CLayerSequenceElement* element = Place(sequence);
    g_SequenceManager.UpdateElement(element, false);
    const TrackEvalNode* node = InstanceOf(element)->activeTracks;
    EXPECT_EQ(node->posx, 8.0f);
    EXPECT_EQ(node->next->posx, 5.0f) << "a creation parameter never overwrites one already set";
    EXPECT_EQ(node->next->next->posx, 3.0f) << "applied at the first evaluation";
    Keyframe<CRealTrackKey>* keyframe = once->Store()->At(0);
    keyframe->channels->Find(0)->value->value = 4;
    keyframe->MarkChanged();
    // This update moves the head, so the node is evaluated again and an ordinary parameter would
    // now give 4. The creation parameter is skipped after the first evaluation, and the node keeps
    // 3.
    g_SequenceManager.UpdateElement(element, false);
    EXPECT_EQ(node->next->next->posx, 3.0f) << "then the node keeps the value it was given";
}

// The room's update in the frame's step: an instance track whose position goes from 0 to 100
// over 60 frames makes its instance at the first step and releases it at the end.
TEST_F(Playback, AnInstanceTrackPlaysThroughTheStep) {
    CSequence* sequence = NewSequence(60, SEQUENCE_PLAY_ONCE);
    auto* track = KeysTrack<CSequenceInstanceTrack>({0}, &CInstanceTrackKey::objectIndex);
    // KeysTrack makes keyframes one frame long. Stretched to 60, this one spans the sequence, so
    // the instance stays on the track until the end.
    track->Store()->At(0)->length = 60;
    AddTrack(sequence, track);
    // The position is linear between its two keys, so at frame f it is f * 100 / 60, for example
    // 50 at frame 30 and 100 at frame 60.
    AddParameter(track, kPosition, {{0, 1, 0}, {60, 1, 100}});
    CLayerSequenceElement* element = Place(sequence);
    CSequenceInstance* instance = InstanceOf(element);
    Run_Update();
    ASSERT_EQ(instance->instanceMap.count, 1);
    CInstance* made = nullptr;
    // The map holds one record, so the callback runs once. The record names its instance by id,
    // which is looked up among the room's instances.
    SequenceRecords_ForEach(instance->instanceMap,
                            [&](SequenceInstanceRecord* record) { made = Instance_FindById(record->instanceId); });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->objectIndex, 0);
    EXPECT_TRUE(made->instanceFlags & INSTANCE_FLAG_IN_SEQUENCE);
    EXPECT_EQ(made->sequenceInstance, instance);
    // The first step was taken above, so each pass checks the result of the step before it and
    // then takes the next. The last pass checks head 60 and then makes one more step, which is the
    // one that would go past the end.
    for (int frame = 1; frame <= 60; ++frame) {
        EXPECT_EQ(instance->headPosition, float(frame));
        EXPECT_FLOAT_EQ(instance->activeTracks->posx, float(frame) * 100.0f / 60.0f) << frame;
        EXPECT_FLOAT_EQ(made->x, float(frame) * 100.0f / 60.0f) << "the instance follows the track; " << frame;
        Run_Update();
    }
    EXPECT_EQ(instance->headPosition, 60.0f);
    EXPECT_TRUE(instance->finished);
    EXPECT_FALSE(made->instanceFlags & INSTANCE_FLAG_IN_SEQUENCE) << "released at the end";
    // Release cuts the link in both places: the flag on the instance and its pointer back to the
    // sequence instance.
    EXPECT_EQ(made->sequenceInstance, nullptr);
}

}  // namespace
