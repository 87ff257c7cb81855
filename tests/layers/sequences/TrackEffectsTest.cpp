// What playing tracks do to the game: audio keys start, keep and stop voices on their emitters,
// instance keys drive their instances, and sequence keys play nested sequences.
#include "SequencePlaybackSupport.h"
#include "SequenceSoundSupport.h"

#include "audio/Emitter.h"
#include "audio/properties/SoundProperties.h"
#include "layers/sequences/SequenceEvents.h"
#include "layers/sequences/SequencePathStack.h"
#include "layers/sequences/SequenceQueues.h"
#include "layers/sequences/TrackEffects.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "simulation/FrameClock.h"
#include "simulation/particles/ParticleAssets.h"
#include "simulation/particles/ParticleSystem.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <gtest/gtest.h>

namespace {

using sequences::PlaybackWorld;

// Parameter numbers handed to AddParameter. A key there is written as frame, length and then its
// values, so a position key can carry x and y.
constexpr int32_t kGain = 5;
constexpr int32_t kPitch = 6;
constexpr int32_t kPosition = 14;

// Holds the game clock at 60 frames a second while a test runs.
class SixtyFrames {
public:
    // The clock is global, so the old rate is kept and put back when the object goes out of scope.
    // Copying is deleted because a copy would put it back a second time.
    SixtyFrames() : saved_(GameSpeedClock.fps) { GameSpeedClock.fps = 60; }
    ~SixtyFrames() { GameSpeedClock.fps = saved_; }
    SixtyFrames(const SixtyFrames&) = delete;
    SixtyFrames& operator=(const SixtyFrames&) = delete;

private:
    double saved_;
};

// The running room with the audio engine on SDL's dummy output.
class TrackSounds : public PlaybackWorld {
protected:
    void SetUp() override {
        PlaybackWorld::SetUp();
        // The engine starts once the room exists and stops before the room goes, so voices and
        // emitters never outlive the engine while the room is torn down.
        engine_.Start();
    }
    void TearDown() override {
        engine_.Stop();
        PlaybackWorld::TearDown();
    }

    // A sequence of that length and mode whose head moves by speed frames a second, at 60 game
    // frames a second.
    static CSequence* PerSecond(float length, int32_t mode, float speed) {
        // Speed type 0 counts in frames a second, so a step moves the head by speed / 60: half a
        // frame at 30, one at 60, two at 120.
        CSequence* sequence = NewSequence(length, mode);
        sequence->playbackSpeed = speed;
        sequence->playbackSpeedType = 0;
        return sequence;
    }
    // An audio track with one key of sound 0 (looping for mode 0).
    static CSequenceAudioTrack* AudioKey(CSequence* sequence, float frame, float length, int32_t mode) {
        // Sound 0 is the one sound the engine is started with. The key's frame and length are in
        // frames of the sequence, not in seconds.
        auto* track = static_cast<CSequenceAudioTrack*>(Track_Create(TRACK_AUDIO));
        auto* channels = new Keyframe<CAudioTrackKey>::ChannelMap(1);
        auto* key = new CAudioTrackKey();
        key->soundIndex = 0;
        key->playbackMode = mode;
        channels->Insert(0, key);
        track->Store()->AddKeyframe(frame, length, false, false, channels);
        AddTrack(sequence, track);
        return track;
    }
    // Keeps the last record visited, which is the only one when the sequence has a single audio
    // key; null when the element has no record yet.
    static SequenceSoundRecord* RecordOf(CLayerSequenceElement* element) {
        SequenceSoundRecord* found = nullptr;
        SequenceRecords_ForEach(InstanceOf(element)->soundMap, [&](SequenceSoundRecord* record) { found = record; });
        return found;
    }
    // Places the sequence with its head at head and runs one update.
    static CLayerSequenceElement* PlayFrom(CSequence* sequence, float head) {
        // The update moves the head before the tracks are evaluated, so a test passes the position
        // one step before the one it wants to look at.
        CLayerSequenceElement* element = Place(sequence);
        InstanceOf(element)->headPosition = head;
        g_SequenceManager.UpdateElement(element, false);
        return element;
    }

    sequences::DummyAudioEngine engine_;
    // Built with the fixture, so the rate of 60 is in force before SetUp runs and until TearDown
    // is over.
    SixtyFrames clock_;
};

// At 30 frames a second a step is half a frame, so the heads become 9.5, 10 and 14 against a key
// that starts at 10. The last is 4 frames inside the key, and 4 frames at 30 a second are 4/30 of
// a second into the sound.
TEST_F(TrackSounds, AKeyStartsItsVoiceWhenTheHeadReachesItAtTheHeadsTimeInsideIt) {
    const struct {
        const char* name;
        float startHead;
        bool plays;
        double seconds;
    } cases[] = {
        {"before the key", 9, false, 0},
        {"at the key's start", 9.5f, true, 0},
        {"inside the key", 13.5f, true, 4.0 / 30.0},
    };
    for (const auto& c : cases) {
        CSequence* sequence = PerSecond(60, SEQUENCE_LOOP, 30);
        AudioKey(sequence, 10, 30, 1);
        CLayerSequenceElement* element = PlayFrom(sequence, c.startHead);
        SequenceSoundRecord* record = RecordOf(element);
        // The record exists even while the head is before the key; only its voice is -1 then.
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->voiceId != -1, c.plays) << c.name;
        // Checked for the silent case too: the node's sound index repeats the record's voice, -1
        // included.
        EXPECT_EQ(InstanceOf(element)->activeTracks->soundIndex, record->voiceId) << c.name;
        if (!c.plays) continue;
        EXPECT_TRUE(Audio_IsPlaying(record->voiceId)) << c.name;
        EXPECT_NEAR(Audio_GetTrackPosition(record->voiceId), c.seconds, 1e-3) << c.name;
        EXPECT_EQ(record->direction, 1) << c.name;
    }
}

// A track linked to another plays the keys at the end of its link, as it would its own.
TEST_F(TrackSounds, ALinkedTrackPlaysTheKeysOfItsLink) {
    // The sequence of the keyed track is never placed. It only supplies the keys, so a voice can
    // come from nothing but the link.
    CSequenceAudioTrack* keyed = AudioKey(PerSecond(60, SEQUENCE_LOOP, 60), 0, 60, 0);
    CSequence* sequence = PerSecond(60, SEQUENCE_LOOP, 60);
    auto* linked = static_cast<CSequenceAudioTrack*>(Track_Create(TRACK_AUDIO));
    // The tag names its target by track id; the linked track is given no key of its own.
    linked->AddTag(new TagLink(keyed->id));
    AddTrack(sequence, linked);
    CLayerSequenceElement* element = PlayFrom(sequence, 5);
    SequenceSoundRecord* record = RecordOf(element);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(Audio_IsPlaying(record->voiceId));
    EXPECT_EQ(InstanceOf(element)->activeTracks->soundIndex, record->voiceId);
}

// The voice must survive a step forward and be replaced after a step back. From 55 the updates
// reach 57, 59 and then 61, which wraps to 1 in a length of 60.
TEST_F(TrackSounds, ALoopThatWrapsRestartsTheVoiceAtTheNewHead) {
    // Two frames a step: the head goes 57, 59, then wraps to 1.
    CSequence* sequence = PerSecond(60, SEQUENCE_LOOP, 120);
    AudioKey(sequence, 0, 60, 0);
    CLayerSequenceElement* element = PlayFrom(sequence, 55);
    SequenceSoundRecord* record = RecordOf(element);
    ASSERT_NE(record, nullptr);
    // Remembered because the record is reused: after the wrap its voice id names the new voice.
    const int32_t first = record->voiceId;
    ASSERT_TRUE(Audio_IsPlaying(first));
    g_SequenceManager.UpdateElement(element, false);
    EXPECT_EQ(record->voiceId, first) << "the head moved on the way it started: the voice plays on";
    g_SequenceManager.UpdateElement(element, false);
    EXPECT_EQ(InstanceOf(element)->headPosition, 1.0f);
    EXPECT_FALSE(Audio_IsPlaying(first)) << "the head moved back";
    ASSERT_NE(record->voiceId, -1);
    EXPECT_NE(record->voiceId, first);
    // The new voice starts at head 1 and not at the start of the key; one frame at 120 frames a
    // second is 1/120 of a second.
    EXPECT_NEAR(Audio_GetTrackPosition(record->voiceId), 1.0 / 120.0, 1e-3) << "one frame in";
}

// Pausing has to stop the voice, not just hold the head, and both the record and the node must go
// back to -1 so that neither keeps the id of a stopped voice.
TEST_F(TrackSounds, APausedInstanceStopsItsVoices) {
    CSequence* sequence = PerSecond(60, SEQUENCE_LOOP, 60);
    AudioKey(sequence, 0, 60, 0);
    CLayerSequenceElement* element = PlayFrom(sequence, 5);
    SequenceSoundRecord* record = RecordOf(element);
    const int32_t voice = record->voiceId;
    ASSERT_TRUE(Audio_IsPlaying(voice));
    InstanceOf(element)->paused = 1;
    // The changed flag has the paused element evaluated again, which is where its voice is
    // stopped.
    element->changedFlags = SEQUENCE_ELEMENT_CHANGED_POSITION;
    g_SequenceManager.UpdateElement(element, false);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_EQ(record->voiceId, -1);
    EXPECT_EQ(InstanceOf(element)->activeTracks->soundIndex, -1);
}

TEST_F(TrackSounds, TheEmitterFollowsTheNodesGainPitchAndPlace) {
    CSequence* sequence = PerSecond(60, SEQUENCE_LOOP, 60);
    sequence->volume = 0.8f;
    CSequenceAudioTrack* track = AudioKey(sequence, 0, 60, 0);
    AddParameter(track, kGain, {{0, 60, 0.5f}});
    AddParameter(track, kPitch, {{0, 60, 2}});
    AddParameter(track, kPosition, {{0, 60, 10, 20}});
    CLayerSequenceElement* element = Place(sequence);
    // The place and the volume are set before the first update, so the emitter is made and placed
    // with them in one step.
    element->x = 100;
    element->y = 50;
    InstanceOf(element)->volume = 0.5f;
    g_SequenceManager.UpdateElement(element, false);
    SequenceSoundRecord* record = RecordOf(element);
    ASSERT_NE(record->voiceId, -1);
    const TrackEvalNode* node = InstanceOf(element)->activeTracks;
    EXPECT_EQ(node->emitterIndex, record->emitterIndex);
    EXPECT_EQ(node->soundIndex, record->voiceId);
    const int32_t emitter = record->emitterIndex;
    EXPECT_FLOAT_EQ(float(Audio_EmitterGet(emitter, EmitterValue::Gain)), 0.5f * 0.5f * 0.8f);
    EXPECT_FLOAT_EQ(float(Audio_EmitterGet(emitter, EmitterValue::Pitch)), 2.0f);
    EXPECT_FLOAT_EQ(float(Audio_EmitterGet(emitter, EmitterValue::X)), 110.0f) << "the node's place in the room";
    EXPECT_FLOAT_EQ(float(Audio_EmitterGet(emitter, EmitterValue::Y)), 70.0f);
}

// Instance and sequence tracks in the running room.
class TrackPlayback : public PlaybackWorld {
protected:
    // The instances the element's instance records name.
    static std::vector<CInstance*> MadeBy(CLayerSequenceElement* element) {
        // The records hold instance ids, so each is looked up again. The order is that of the map,
        // and a test that needs the order of the keys has to sort the result itself.
        std::vector<CInstance*> made;
        SequenceRecords_ForEach(InstanceOf(element)->instanceMap,
                                [&](SequenceInstanceRecord* record) { made.push_back(Instance_FindById(record->instanceId)); });
        return made;
    }

    // A sprite of four frames that plays a looping sequence of one-frame keyframes showing these
    // frames, counted in frames a second.
    static int32_t SpriteWithSequence(std::initializer_list<int32_t> frames, CSequence** made) {
        const int32_t index = Sprite_AddEmpty();
        CSprite* sprite = Sprite_Get(index);
        sprite->frameCount = 4;
        auto* sequence = new CSequence();
        GC_AddToGlobalContainer(sequence);
        // The length equals the number of keyframes, so with one frame each there is no gap before
        // the loop wraps. The sprite's frame count stays 4 whatever the list holds.
        sequence->length = float(frames.size());
        sequence->loopmode = SEQUENCE_LOOP;
        sequence->playbackSpeed = 1;
        AddTrack(sequence, KeysTrack<CSequenceSpriteFramesTrack>(frames, &CSpriteFramesTrackKey::imageIndex));
        sprite->sequence = sequence;
        *made = sequence;
        return index;
    }

    // A sequence track with one key playing inner.
    static CSequenceSequenceTrack* Playing(CSequence* inner, float frame, float length) {
        auto* track = static_cast<CSequenceSequenceTrack*>(Track_Create(TRACK_SEQUENCE));
        auto* channels = new Keyframe<CSequenceTrackKey>::ChannelMap(1);
        auto* key = new CSequenceTrackKey();
        // The key names the inner sequence by id, so that sequence must exist before the track is
        // made.
        key->sequenceIndex = inner->id;
        channels->Insert(0, key);
        track->Store()->AddKeyframe(frame, length, false, false, channels);
        return track;
    }
    // A sequence of 60 frames a second (played at 60 game frames a second) holding the track.
    static CSequence* Holding(CSequenceBaseTrack* track) {
        // The head moves one frame a step only while the game clock is at 60, so tests that rely
        // on the step hold a SixtyFrames.
        CSequence* outer = NewSequence(100, SEQUENCE_PLAY_ONCE);
        outer->playbackSpeed = 60;
        outer->playbackSpeedType = 0;
        AddTrack(outer, track);
        return outer;
    }
};

// An instance track that keys object 0 for the whole sequence, placed and updated once, so that
// its instance exists; then evaluated again with what a test puts in its node.
class TrackInstances : public TrackPlayback {
protected:
    // The key is stretched from one frame to the whole 60 before the element is placed, so the
    // instance stays active wherever the head is. The one update creates the instance and the
    // evaluation node that the tests then write to directly.
    void SetUp() override {
        TrackPlayback::SetUp();
        sequence_ = NewSequence(60, SEQUENCE_LOOP);
        track_ = KeysTrack<CSequenceInstanceTrack>({0}, &CInstanceTrackKey::objectIndex);
        track_->Store()->At(0)->length = 60;
        AddTrack(sequence_, track_);
        element_ = Place(sequence_);
        g_SequenceManager.UpdateElement(element_, false);
        // The checked access throws when no instance was made, so a broken set-up ends here and
        // not at a null pointer in a test.
        made_ = MadeBy(element_).at(0);
        node_ = InstanceOf(element_)->activeTracks;
    }

    // The track's evaluation at head 1 under the world matrix, as playback calls it.
    void Evaluate(const float* world) {
        // The evaluation expects the sequence and the track on the path stack, as during playback.
        // Both entries last until the end of this function.
        SequencePathEntry root(sequence_), track(track_);
        Sequence_EvaluateInstanceTrack({element_, sequence_, InstanceOf(element_), track_, node_, world, 1, 0, 1, false});
    }

    CSequence* sequence_ = nullptr;
    CSequenceInstanceTrack* track_ = nullptr;
    CLayerSequenceElement* element_ = nullptr;
    CInstance* made_ = nullptr;
    TrackEvalNode* node_ = nullptr;
};

// A matrix mirrored on x can be read as a half turn with y scale -1 or as no turn with x scale -1.
// With node rotation -180 the angle read from the matrix matches and the scales stay 1 and -1.
// With rotation 0 it differs, so another half turn is taken, to 360, and both scales change sign
// to -1 and 1. The picture is the same either way.
TEST_F(TrackInstances, AMirroredTransformFlipsTheXScaleOnlyWhenTheAngleDiffers) {
    constexpr uint32_t kTransformBits = (1u << 8) | (1u << 14) | (1u << 15);
    const struct {
        const char* name;
        float xx, yy;  // the matrix's diagonal
        float rotation;
        float angle, xscale, yscale;
    } cases[] = {
        {"mirrored on x, rotation elsewhere", -1, 1, 0, -360, -1, 1},
        {"mirrored on x, rotation matching", -1, 1, -180, -180, 1, -1},
        {"mirrored on y", 1, -1, 0, 0, 1, -1},
        {"not mirrored", 2, 3, 0, 0, 2, 3},
    };
    for (const auto& c : cases) {
        // Elements 12 and 13 hold the translation, which becomes the instance's place of 7 and 9.
        const float world[16] = {c.xx, 0, 0, 0, 0, c.yy, 0, 0, 0, 0, 1, 0, 7, 9, 0, 1};
        node_->setBits = kTransformBits;
        node_->rotation = c.rotation;
        Evaluate(world);
        // Only the size of the angle is compared, as a half or full turn ends at the same place in
        // either direction.
        EXPECT_FLOAT_EQ(std::fabs(made_->imageAngle), std::fabs(c.angle)) << c.name;
        EXPECT_FLOAT_EQ(made_->imageXScale, c.xscale) << c.name;
        EXPECT_FLOAT_EQ(made_->imageYScale, c.yscale) << c.name;
        EXPECT_EQ(made_->x, 7.0f) << c.name;
        EXPECT_EQ(made_->y, 9.0f) << c.name;
    }
}

TEST_F(TrackInstances, TheBlendMixesTheNodesFactorsWithTheElementsColour) {
    constexpr uint32_t kBlendBit = 1u << 10;
    const struct {
        const char* name;
        float factors[4];
        uint32_t setBits;
        uint32_t elementBlend;
        float elementAlpha;
        int32_t blend;
        float alpha;
    } cases[] = {
        {"keyed factors, white element", {1, 0.5f, 0, 1}, kBlendBit, 0xFFFFFFFFu, 1, 0x007FFF, 1},
        {"grey element", {1, 1, 1, 1}, 0, 0xFF808080u, 1, 0x808080, 1},
        {"keyed factors on a tinted element", {0.5f, 1, 1, 1}, kBlendBit, 0xFF0000FEu, 1, 0x00007F, 1},
        {"half-transparent element", {1, 1, 1, 0.5f}, 0, 0xFFFFFFFFu, 0.5f, 0xFFFFFF, 0.25f},
        {"nothing keyed: the instance keeps its own", {0, 0, 0, 0}, 0, 0xFFFFFFFFu, 1, 0x123456, 0.75f},
    };
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const auto& c : cases) {
        // Put back for every case, since the case before has overwritten them; the last case
        // expects exactly these values to survive.
        made_->imageBlend = 0x123456;
        made_->imageAlpha = 0.75f;
        std::copy(c.factors, c.factors + 4, node_->colormultiply);
        node_->setBits = c.setBits;
        element_->blend = c.elementBlend;
        element_->alpha = c.elementAlpha;
        Evaluate(identity);
        EXPECT_EQ(made_->imageBlend, c.blend) << c.name;
        EXPECT_FLOAT_EQ(made_->imageAlpha, c.alpha) << c.name;
    }
}

TEST_F(TrackInstances, TheImageFollowsTheKeyedImageOrTheSpritesSequence) {
    CSequence* frames = nullptr;
    // The images run backwards, so an image can't be mistaken for the number of its keyframe:
    // keyframe 2 shows image 1.
    made_->SetSpriteIndex(SpriteWithSequence({3, 2, 1, 0}, &frames));
    constexpr uint32_t kSpeed = 1u << 17, kIndex = 1u << 18;
    // Position 2.4 lies in keyframe 2, which shows image 1. Position 5.5 wraps in the length of 4
    // to 1.5, in keyframe 1, which shows image 2. A keyed index wins over the sequence, and a
    // position of -1 leaves the index as it is.
    const struct {
        const char* name;
        uint32_t setBits;
        float imagePosition;
        float speed, index;
    } cases[] = {
        {"speed and index keyed", kSpeed | kIndex, 2.4f, 0.5f, 3},
        {"speed keyed: the sprite sequence's frame", kSpeed, 2.4f, 0.5f, 1},
        {"a position past the sprite sequence wraps", kSpeed, 5.5f, 0.5f, 2},
        {"no position yet", kSpeed, -1, 0.5f, 7},
        {"nothing keyed", 0, 2.4f, 1, 7},
    };
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const auto& c : cases) {
        // Speed 1 and index 7 are results no keyed value or sprite frame gives here, so finding
        // them afterwards means the evaluation did not write them.
        made_->imageSpeed = 1;
        made_->imageIndex = 7;
        node_->setBits = c.setBits;
        node_->imagespeed = 0.5f;
        node_->imageindex = 3;
        node_->imagePosition = c.imagePosition;
        Evaluate(identity);
        EXPECT_EQ(made_->imageSpeed, c.speed) << c.name;
        EXPECT_EQ(made_->imageIndex, c.index) << c.name;
    }
}

// The first update ends at head 1, under the key of object 1; the second at head 2, past both
// keys, where neither instance shows. Both instances exist from the first update on, and being
// inactive only hides them.
TEST_F(TrackPlayback, OnlyTheInstanceOfTheActiveKeyIsVisible) {
    // Keys of objects 0 and 1 at frames 0 and 1, one frame each; the head moves a frame a step.
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    AddTrack(sequence, KeysTrack<CSequenceInstanceTrack>({0, 1}, &CInstanceTrackKey::objectIndex));
    CLayerSequenceElement* element = Place(sequence);
    const struct {
        float head;
        bool firstVisible, secondVisible;
    } steps[] = {{1, false, true}, {2, false, false}};
    for (const auto& step : steps) {
        g_SequenceManager.UpdateElement(element, false);
        ASSERT_EQ(InstanceOf(element)->headPosition, step.head);
        std::vector<CInstance*> made = MadeBy(element);
        ASSERT_EQ(made.size(), 2u);
        // The records come in map order, so the pair is sorted by object to match the order of the
        // keys.
        if (made[0]->objectIndex != 0) std::swap(made[0], made[1]);
        EXPECT_EQ((made[0]->instanceFlags & INSTANCE_FLAG_VISIBLE) != 0, step.firstVisible) << step.head;
        EXPECT_EQ((made[1]->instanceFlags & INSTANCE_FLAG_VISIBLE) != 0, step.secondVisible) << step.head;
        // The node names the instance of the active key, and -4 when the head is under no key.
        EXPECT_EQ(InstanceOf(element)->activeTracks->instanceID, step.secondVisible ? made[1]->id : -4) << step.head;
        for (CInstance* instance : made) {
            // Both ownership flags are expected on the hidden instance as well; only visibility
            // follows the head.
            constexpr uint32_t kOwned = INSTANCE_FLAG_IN_SEQUENCE | INSTANCE_FLAG_SEQUENCE_OWNED;
            EXPECT_EQ(instance->instanceFlags & kOwned, kOwned) << "owned while the sequence plays it";
            EXPECT_EQ(instance->sequenceInstance, InstanceOf(element));
        }
    }
}

// The outer head goes from 29 to 30, 10 frames into the key at 20. At 60 frames a second that is
// 1/6 of a second, in which the inner sequence at 30 frames a second moves 5 frames.
TEST_F(TrackPlayback, ANestedSequencePlaysAtItsOwnSpeedInsideItsKey) {
    SixtyFrames clock;
    // The inner sequence shows its head as the x of a group's position.
    CSequence* inner = NewSequence(60, SEQUENCE_LOOP);
    inner->playbackSpeed = 30;
    inner->playbackSpeedType = 0;
    CSequenceBaseTrack* group = Track_Create(TRACK_GROUP);
    AddTrack(inner, group);
    // The keys run from 0 at frame 0 to 60 at frame 60, so the interpolated x equals the inner
    // head at any frame.
    AddParameter(group, kPosition, {{0, 1, 0}, {60, 1, 60}});
    const struct {
        const char* name;
        float startHead;
        bool plays;
        float innerHead;
    } cases[] = {
        {"before the key", 10, false, 0},
        {"ten frames into the key", 29, true, 5},
    };
    for (const auto& c : cases) {
        // Every case gets its own outer sequence and track; the inner one is shared, as its head
        // belongs to the playing and not to the sequence.
        CLayerSequenceElement* element = Place(Holding(Playing(inner, 20, 40)));
        InstanceOf(element)->headPosition = c.startHead;
        g_SequenceManager.UpdateElement(element, false);
        ASSERT_EQ(InstanceOf(element)->headPosition, c.startHead + 1) << c.name;
        const TrackEvalNode* node = InstanceOf(element)->activeTracks;
        EXPECT_EQ(node->sequence, c.plays ? inner : nullptr) << c.name;
        EXPECT_EQ(node->sequenceID, c.plays ? inner->id : -1) << c.name;
        if (!c.plays) continue;
        ASSERT_NE(node->firstChild, nullptr) << c.name;
        EXPECT_EQ(node->firstChild->track, group) << c.name;
        EXPECT_FLOAT_EQ(node->firstChild->posx, c.innerHead) << c.name;
    }
}

// Without the check of the path the evaluation would go from outer to inner and back without end.
TEST_F(TrackPlayback, ASequenceThatContainsItselfPlaysOnceAndEnds) {
    SixtyFrames clock;
    // outer plays inner, which would play outer again: each is met once on a path.
    CSequence* inner = NewSequence(100, SEQUENCE_LOOP);
    inner->playbackSpeed = 60;
    inner->playbackSpeedType = 0;
    CSequence* outer = Holding(Playing(inner, 0, 100));
    CSequenceSequenceTrack* back = Playing(outer, 0, 100);
    // The circle is closed last: the track back needs the id of outer, and outer was built from a
    // track that needs the id of inner.
    AddTrack(inner, back);
    CLayerSequenceElement* element = Place(outer);
    InstanceOf(element)->headPosition = 29;
    g_SequenceManager.UpdateElement(element, false);
    const TrackEvalNode* node = InstanceOf(element)->activeTracks;
    EXPECT_EQ(node->sequence, inner);
    // The track that would play outer still gets a node of its own; it is only left without a
    // sequence.
    ASSERT_NE(node->firstChild, nullptr);
    EXPECT_EQ(node->firstChild->track, back);
    EXPECT_EQ(node->firstChild->sequence, nullptr) << "outer is on the path already";
    EXPECT_EQ(g_SequencePathStack.count, 0) << "every push popped";
}

// A graphic track whose key at 10 of length 20 shows a sprite of origin (3, 5) that plays a
// looping sequence of four one-frame keyframes with a message on each, counted in frames a second
// (so that its time inside the key is the key's own).
class GraphicTrack : public TrackPlayback {
protected:
    void SetUp() override {
        TrackPlayback::SetUp();
        // The images match the keyframe numbers here, and the origin of 3 and 5 differs on the two
        // axes, so swapped or unset values show.
        sprite_ = SpriteWithSequence({0, 1, 2, 3}, &spriteSequence_);
        CSprite* sprite = Sprite_Get(sprite_);
        sprite->originX = 3;
        sprite->originY = 5;
        for (float frame = 0; frame < 4; ++frame) {
            auto* channels = new Keyframe<CMessageEventKey>::ChannelMap(1);
            // The message keys carry no text; the tests look only at which keyframe was queued.
            channels->Insert(0, new CMessageEventKey());
            spriteSequence_->messageEvents->AddKeyframe(frame, 1, false, false, channels);
        }
        played_ = NewSequence(60, SEQUENCE_LOOP);
        track_ = KeysTrack<CSequenceGraphicTrack>({sprite_}, &CGraphicTrackKey::spriteIndex);
        // The helper lays its key at the start with a length of one frame; moved here, it covers
        // the frames from 10 up to 30.
        track_->Store()->At(0)->frame = 10;
        track_->Store()->At(0)->length = 20;
        AddTrack(played_, track_);
    }
    void TearDown() override {
        // The queue is global and points at keyframes of this test's sprite sequence, so it is
        // emptied before the world is torn down.
        Sequence_ClearSpriteMessageEvents();
        TrackPlayback::TearDown();
    }

    // The element placed with its head at head, after one update.
    CLayerSequenceElement* PlayFrom(float head) {
        // Each call places a new element of the same sequence, so heads and nodes of earlier calls
        // don't matter, while changes to the shared track do.
        CLayerSequenceElement* element = Place(played_);
        InstanceOf(element)->headPosition = head;
        g_SequenceManager.UpdateElement(element, false);
        return element;
    }

    int32_t sprite_ = -1;
    CSequence* spriteSequence_ = nullptr;
    CSequence* played_ = nullptr;
    CSequenceGraphicTrack* track_ = nullptr;
};

// One update takes the heads to 6 and 10. The second is the very first frame of the key, which
// already counts as inside it.
TEST_F(GraphicTrack, TheKeyUnderTheHeadShowsItsSpriteFromItsOrigin) {
    const struct {
        const char* name;
        float startHead;
        int32_t sprite;
        float xorigin, yorigin;
    } cases[] = {{"before the key", 5, -1, 0, 0}, {"inside the key", 9, 0, 3, 5}};
    for (const auto& c : cases) {
        CLayerSequenceElement* element = PlayFrom(c.startHead);
        const TrackEvalNode* node = InstanceOf(element)->activeTracks;
        // The 0 in the table only marks that the sprite is shown; its real index is known once
        // SetUp has run.
        EXPECT_EQ(node->spriteIndex, c.sprite == 0 ? sprite_ : -1) << c.name;
        EXPECT_EQ(node->xorigin, c.xorigin) << c.name;
        EXPECT_EQ(node->yorigin, c.yorigin) << c.name;
        // A paused head read again for a changed element: the origin is the sprite's still.
        InstanceOf(element)->paused = 1;
        element->changedFlags = SEQUENCE_ELEMENT_CHANGED_POSITION;
        g_SequenceManager.UpdateElement(element, true);
        EXPECT_EQ(node->xorigin, c.xorigin) << c.name;
    }
    // Changed after the cases because the track is shared: from here on each new element reads the
    // index that names no sprite.
    track_->Store()->At(0)->channels->Find(0)->value->spriteIndex = 99;
    EXPECT_EQ(InstanceOf(PlayFrom(9))->activeTracks->spriteIndex, -1) << "a sprite that does not exist shows nothing";
}

// The step from head 11 to 12 covers 1 to 2 inside the key and queues the message at 1 but not the
// one at 2, so a message belongs to the step that starts on it. The step from 13 to 14 queues the
// one at 3 in the same way.
TEST_F(GraphicTrack, TheSpritesMessagesFollowItsTimeInsideTheKey) {
    const struct {
        const char* name;
        float startHead;
        bool imageIndexKeyed;
        int32_t crossed;  // the sprite sequence's message keyframe, or -1 for none
    } cases[] = {
        {"the key's second frame", 11, false, 1},
        {"the key's fourth frame", 13, false, 3},
        {"before the key", 5, false, -1},
        {"an image index keyed by the track", 11, true, -1},
    };
    for (const auto& c : cases) {
        // This adds the parameter to the track all cases share, so the case that keys the image
        // index has to stay last.
        if (c.imageIndexKeyed) AddParameter(track_, 18, {{0, 60, 2}});
        // Each case counts from an empty queue; entries of the case before would otherwise be
        // added to its own.
        Sequence_ClearSpriteMessageEvents();
        CLayerSequenceElement* element = PlayFrom(c.startHead);
        if (c.crossed < 0) {
            EXPECT_EQ(SpriteMessageQueue.count, 0) << c.name;
            continue;
        }
        ASSERT_EQ(SpriteMessageQueue.count, 1) << c.name;
        // The message keyframes were added at frames 0 to 3, so the index into the store is also
        // the frame of the message.
        EXPECT_EQ(SpriteMessageQueue.items[0].keyframe, spriteSequence_->messageEvents->keyframes[c.crossed]) << c.name;
        EXPECT_EQ(SpriteMessageQueue.items[0].owner, element->id) << c.name;
    }
}

// A particle system made from an asset whose one emitter bursts 5 long-lived particles, stepped
// by a particle track whose key spans a looping sequence of four frames.
class ParticleTrack : public TrackPlayback {
protected:
    void SetUp() override {
        // Assigned before the base set-up, so the extra chunks are known by the time that call
        // builds the world.
        extraChunks = [](datafile::DataFileWriter& writer) {
            datafile::ParticleEmitterDef burst;
            burst.name = "burst";
            burst.mode = 1;
            burst.number = 5;
            // A life of 1000 steps is far longer than the five updates of the test, so no particle
            // dies and the count only grows by bursts.
            burst.lifeMin = burst.lifeMax = 1000;
            datafile::WriteParticleEmitters(writer, {burst});
            datafile::ParticleSystemDef system;
            system.name = "ps_burst";
            // The system names its emitter by index: 0 is the burst, the only one written.
            system.emitters = {0};
            datafile::WriteParticleSystems(writer, {system});
        };
        TrackPlayback::SetUp();
    }
};

TEST_F(ParticleTrack, AWrapBurstsTheEmittersAgain) {
    CSequence* sequence = NewSequence(4, SEQUENCE_LOOP);
    auto* track = KeysTrack<CSequenceParticleTrack>({0}, &CParticleTrackKey::particleSystemIndex);
    // The key covers all four frames, so the particle track is active at every head the loop
    // reaches.
    track->Store()->At(0)->length = 4;
    AddTrack(sequence, track);
    CLayerSequenceElement* element = Place(sequence);
    const int32_t system = ParticleSystem_CreateFromAsset(0, -1, false);
    ASSERT_EQ(ParticleSystem_CountParticles(system), 5) << "the asset's burst";
    // The system is tied to the track by hand, under the track's id, so the test can count the
    // particles of the system that the updates step.
    InstanceOf(element)->particleMap.Insert(track->id, system);
    std::vector<int32_t> counts;
    for (int frame = 0; frame < 5; ++frame) {
        g_SequenceManager.UpdateElement(element, false);
        counts.push_back(ParticleSystem_CountParticles(system));
    }
    // The heads are 1, 2, 3, 0 and 1. The first three updates keep the 5 particles of creation,
    // the wrap adds another 5, and the step after it adds none.
    EXPECT_EQ(counts, (std::vector<int32_t>{5, 5, 5, 10, 10})) << "the fourth step wraps to 0";
}

}  // namespace
