// What a playing sequence owns by path: the instances of its instance keys, with the object
// override, and the emitters and voices of its audio keys, with pause, resume and release.
#include "SequencePlaybackSupport.h"

#include "SequenceSoundSupport.h"

#include "audio/Emitter.h"
#include "core/builtins/ResourceBuiltins.h"
#include "core/instances/InstanceCommands.h"
#include "layers/sequences/SequencePathStack.h"
#include "runtime/ValueBuilders.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using sequences::PlaybackWorld;
using SequenceRecords = PlaybackWorld;

// Copies the record pointers out in the order of the walk, so tests can count and index them.
// Records that share a hash come out one by one, and the pointers go stale once the map releases
// its records.
template <typename Record>
std::vector<Record*> RecordsOf(HashMap<int, Record*>& map) {
    std::vector<Record*> records;
    SequenceRecords_ForEach(map, [&](Record* record) { records.push_back(record); });
    return records;
}

// The live instances the instance map names.
std::vector<CInstance*> InstancesOf(CSequenceInstance* instance) {
    std::vector<CInstance*> made;
    for (SequenceInstanceRecord* record : RecordsOf(instance->instanceMap)) {
        CInstance* game = Instance_FindById(record->instanceId);
        // A record can outlast its instance, so an id that finds nothing and an instance already
        // flagged as destroyed are both left out. Compare this list with instanceMap.count to tell
        // live instances from records.
        if (game && !(game->instanceFlags & INSTANCE_FLAG_DESTROYED)) made.push_back(game);
    }
    return made;
}

// An override through the script builtin, which leaves the path stack as it found it.
void Override(CSequenceInstance* instance, int32_t object, int32_t replacement) {
    // Finds the builtin by name in the registration table and calls it with three arguments, the
    // way the table exposes it to scripts.
    for (const BuiltinFunctionRecord& record : Resource_SequenceConstructionBuiltins) {
        if (std::string(record.name) != "sequence_instance_override_object") continue;
        RValue args[] = {ObjectValue(instance), RealValue(object), RealValue(replacement)};
        RValue result;
        Value_InitUnset(&result);
        record.function(result, nullptr, nullptr, 3, args);
        EXPECT_EQ(result.real, -1);
        EXPECT_EQ(g_SequencePathStack.count, 0);
        return;
    }
    // Reached when no table entry has the name, so a renamed builtin fails the test instead of
    // silently skipping the override.
    ADD_FAILURE() << "no override builtin";
}

class SequenceNesting : public PlaybackWorld {
protected:
    // A sequence that plays the inner one twice, from two keys of one sequence track.
    static CSequence* Twice(CSequence* inner) {
        CSequence* outer = NewSequence(60, SEQUENCE_LOOP);
        // Both keys carry the same id, so the two uses share sequence and track and part ways at
        // the keyframe. Whatever is looked up by the inner sequence alone would merge them.
        AddTrack(outer, KeysTrack<CSequenceSequenceTrack>({inner->id, inner->id}, &CSequenceTrackKey::sequenceIndex));
        // A way back to the outer sequence, which the walks do not take.
        AddTrack(inner, KeysTrack<CSequenceSequenceTrack>({outer->id}, &CSequenceTrackKey::sequenceIndex));
        return outer;
    }
};

// One instance key reached by two paths has to give two different instances on the first update
// and no more on the second.
TEST_F(SequenceNesting, ASequenceUsedTwiceGetsAnInstancePerPath) {
    CSequence* inner = NewSequence(60, SEQUENCE_LOOP);
    AddTrack(inner, KeysTrack<CSequenceInstanceTrack>({0}, &CInstanceTrackKey::objectIndex));
    CLayerSequenceElement* element = Place(Twice(inner));
    g_SequenceManager.UpdateElement(element, false);
    std::vector<CInstance*> made = InstancesOf(InstanceOf(element));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NE(made[0], made[1]);
    EXPECT_EQ(g_SequencePathStack.count, 0) << "every push popped";
    g_SequenceManager.UpdateElement(element, false);
    EXPECT_EQ(InstancesOf(InstanceOf(element)).size(), 2u) << "only the first run creates";
}

// The override is set between Place and the first UpdateElement, because that update is what
// creates the instances.
TEST_F(SequenceRecords, AnOverrideBeforeTheFirstRunDecidesWhatItCreates) {
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    AddTrack(sequence, KeysTrack<CSequenceInstanceTrack>({0}, &CInstanceTrackKey::objectIndex));
    CLayerSequenceElement* byObject = Place(sequence);
    Override(InstanceOf(byObject), 0, 1);
    g_SequenceManager.UpdateElement(byObject, false);
    std::vector<CInstance*> made = InstancesOf(InstanceOf(byObject));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->objectIndex, 1) << "the replacement object";
    EXPECT_TRUE(made[0]->instanceFlags & INSTANCE_FLAG_IN_SEQUENCE);

    CInstance* standIn = Command_InstanceCreateDepth(1, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(standIn, nullptr);
    // The same replacement argument carries both kinds of value: 1 above is taken as an object
    // index, while an id above 9999 is taken as an existing instance.
    ASSERT_GT(standIn->id, 9999);
    CLayerSequenceElement* byInstance = Place(sequence);
    Override(InstanceOf(byInstance), 0, standIn->id);
    g_SequenceManager.UpdateElement(byInstance, false);
    made = InstancesOf(InstanceOf(byInstance));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], standIn) << "the instance stands in for the key; nothing is created";
    // The key still gets its record, but with createdBySequence at 0, which tells a borrowed
    // instance from one the sequence made.
    EXPECT_EQ(RecordsOf(InstanceOf(byInstance)->instanceMap)[0]->createdBySequence, 0);
}

TEST_F(SequenceRecords, AnOverrideAfterTheFirstRunDestroysWhatTheSequenceMade) {
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    AddTrack(sequence, KeysTrack<CSequenceInstanceTrack>({0, 1}, &CInstanceTrackKey::objectIndex));
    CLayerSequenceElement* element = Place(sequence);
    CSequenceInstance* instance = InstanceOf(element);
    g_SequenceManager.UpdateElement(element, false);
    std::vector<CInstance*> made = InstancesOf(instance);
    ASSERT_EQ(made.size(), 2u);
    // The order of the list comes from the map and need not follow the keys, so the two instances
    // are told apart by object index.
    CInstance* first = made[0]->objectIndex == 0 ? made[0] : made[1];
    CInstance* second = made[0]->objectIndex == 0 ? made[1] : made[0];

    // Drops the events logged while the instances were created, so that Codes() shows what the
    // override alone caused.
    calls.clear();
    Override(instance, 0, 1);
    EXPECT_EQ(Codes(), (std::vector<int>{1, 2})) << "Destroy and Clean Up of the object-0 instance";
    EXPECT_TRUE(first->instanceFlags & INSTANCE_FLAG_DESTROYED);
    EXPECT_FALSE(second->instanceFlags & INSTANCE_FLAG_DESTROYED);
    EXPECT_EQ(InstancesOf(instance), (std::vector<CInstance*>{second})) << "an object replacement gets no instance now";
    // The overridden key keeps its record although its instance is gone: two records, one live
    // instance.
    EXPECT_EQ(instance->instanceMap.count, 2);

    // The instance of the object-0 key is already destroyed, so the one left for this call is that
    // of the object-1 key.
    Override(instance, -3, 0);
    EXPECT_TRUE(second->instanceFlags & INSTANCE_FLAG_DESTROYED) << "-3 overrides the keys of every object";
    EXPECT_TRUE(InstancesOf(instance).empty());
}

TEST_F(SequenceRecords, PausingReleasesTheInstancesOnceAndPlayingResumesOnce) {
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    AddTrack(sequence, KeysTrack<CSequenceInstanceTrack>({0}, &CInstanceTrackKey::objectIndex));
    CLayerSequenceElement* element = Place(sequence);
    CSequenceInstance* instance = InstanceOf(element);
    g_SequenceManager.UpdateElement(element, false);
    CInstance* made = InstancesOf(instance).at(0);
    instance->Resume();
    EXPECT_FALSE(instance->paused) << "playing a playing instance changes nothing";
    instance->Pause();
    EXPECT_TRUE(instance->paused);
    EXPECT_FALSE(made->instanceFlags & INSTANCE_FLAG_IN_SEQUENCE);
    EXPECT_EQ(made->sequenceInstance, nullptr);
    // Set by hand as a marker: a second Pause that went through the records again would clear it,
    // as the first one did.
    made->instanceFlags |= INSTANCE_FLAG_IN_SEQUENCE;
    instance->Pause();
    EXPECT_TRUE(made->instanceFlags & INSTANCE_FLAG_IN_SEQUENCE) << "pausing a paused instance changes nothing";
    instance->Resume();
    EXPECT_FALSE(instance->paused);
}

// The audio engine on SDL's dummy output beside the running room.
class SequenceSounds : public SequenceNesting {
protected:
    // The room comes up before the engine starts, and TearDown goes the other way round, so the
    // engine runs only while the room stands.
    void SetUp() override {
        SequenceNesting::SetUp();
        engine_.Start();
    }
    void TearDown() override {
        engine_.Stop();
        SequenceNesting::TearDown();
    }

    static CSequence* Sounding() {
        CSequence* inner = NewSequence(60, SEQUENCE_LOOP);
        AddTrack(inner, KeysTrack<CSequenceAudioTrack>({0}, &CAudioTrackKey::soundIndex));
        return inner;
    }

    // Runs the emitter walk alone, without an element or an update. The instance's sequenceIndex
    // must be set before the call, since the sequence is looked up by it.
    static void Prepare(CSequenceInstance* instance) {
        CSequence* sequence = g_SequenceManager.GetSequence(instance->sequenceIndex);
        // Paths begin with the sequence itself, and the walk starts one level below at its first
        // track. Without this push the recorded paths would lack their first entry; the pop leaves
        // the stack as it was.
        SequencePathStack_Push(nullptr, sequence);
        instance->PrepareEmitters(sequence->firstTrack);
        SequencePathStack_Pop();
    }

    // A voice of sound 0 on the record's emitter.
    static int32_t PlayOn(SequenceSoundRecord* record) {
        SPlaySoundParams params;
        params.InitOnEmitter(0, record->emitterIndex, 1.0f, true);
        // The voice is stored in the record because Pause, Resume and PreFree are called on the
        // instance and get at the voice from there.
        record->voiceId = SPlaySoundParams::Play(params);
        return record->voiceId;
    }

    sequences::DummyAudioEngine engine_;
};

TEST_F(SequenceSounds, ASequenceUsedTwiceGetsAnEmitterPerPath) {
    CLayerSequenceElement* element = Place(Twice(Sounding()));
    g_SequenceManager.UpdateElement(element, false);
    std::vector<SequenceSoundRecord*> records = RecordsOf(InstanceOf(element)->soundMap);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[0]->emitterIndex, records[1]->emitterIndex);
    for (SequenceSoundRecord* record : records) {
        EXPECT_TRUE(Audio_EmitterExists(record->emitterIndex));
        // The update prepares the emitter ahead of any sound, so the record starts without a
        // voice, at -1.
        EXPECT_EQ(record->voiceId, -1);
        EXPECT_EQ(record->direction, 1);
    }
}

// Plants a record with a foreign path under the hash of the real one, then checks that the walk
// compares whole paths and not just hashes.
TEST_F(SequenceSounds, PathsOfOneHashKeepEmittersOfTheirOwn) {
    CSequence* sequence = Sounding();
    CSequenceInstance* instance = g_SequenceManager.CreateInstance();
    instance->sequenceIndex = sequence->id;
    // The path the walk reaches the audio key by, and its hash.
    auto* track = static_cast<CSequenceAudioTrack*>(sequence->firstTrack);
    Keyframe<CAudioTrackKey>* keyframe = track->Store()->At(0);
    // Four entries from the outside in: sequence, track, keyframe, key of channel 0. They must
    // match what the walk pushes, entry for entry, since the collision depends on equal hashes.
    TVObjectBase* path[] = {sequence, track, keyframe, keyframe->channels->Find(0)->value};
    for (TVObjectBase* entry : path) SequencePathStack_Push(nullptr, entry);
    const uint32_t hash = SequencePathHash();
    // Takes off all four entries, because Prepare pushes the sequence again and needs to start
    // from an empty stack.
    for (size_t i = 0; i < std::size(path); ++i) SequencePathStack_Pop();
    // Another path of that hash got there first.
    auto* other = new SequenceSoundRecord();
    // A real emitter, so the index comparison below is between two existing emitters.
    other->emitterIndex = Audio_CreateEmitter();
    void* otherPath[] = {track};
    // A path of one entry, the track, which differs from the four-entry path in length as well as
    // content.
    const SequencePathArray source{1, otherPath};
    PtrArray_Assign(&other->path, &source);
    // The map has signed keys, so the cast keeps the 32 bits and may turn negative: 0xFFFFFFFF
    // becomes -1.
    instance->soundMap.Insert(int32_t(hash), other);

    Prepare(instance);
    std::vector<SequenceSoundRecord*> records = RecordsOf(instance->soundMap);
    ASSERT_EQ(records.size(), 2u) << "the key's own path gets its own record";
    EXPECT_NE(records[0]->emitterIndex, records[1]->emitterIndex);
    // The second walk meets both records under the one hash and has to pick out its own, or a
    // third would appear.
    Prepare(instance);
    EXPECT_EQ(RecordsOf(instance->soundMap).size(), 2u) << "an existing path stays as it is";
    // This instance was made without an element, so the test has to destroy it itself.
    g_SequenceManager.DestroyInstance(instance);
}

TEST_F(SequenceSounds, PauseAndResumeActOnTheVoicesAndFreeingReleasesThem) {
    CSequence* sequence = Sounding();
    CSequenceInstance* instance = g_SequenceManager.CreateInstance();
    instance->sequenceIndex = sequence->id;
    Prepare(instance);
    SequenceSoundRecord* record = RecordsOf(instance->soundMap).at(0);
    // Emitter and voice are copied into locals because PreFree empties the map, after which the
    // record must not be read.
    const int32_t emitter = record->emitterIndex;
    const int32_t voice = PlayOn(record);
    ASSERT_TRUE(Audio_IsPlaying(voice));
    instance->Pause();
    EXPECT_TRUE(Audio_IsPaused(voice));
    // Pausing twice does not stack: the single Resume below is enough to get the voice playing.
    instance->Pause();
    EXPECT_TRUE(Audio_IsPaused(voice));
    instance->Resume();
    EXPECT_FALSE(Audio_IsPaused(voice));
    EXPECT_TRUE(Audio_IsPlaying(voice));

    // What the collector runs before it frees the instance.
    instance->PreFree();
    // PreFree has to stop the voice, remove the emitter and empty the map, since the audio engine
    // holds the first two outside the instance.
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_FALSE(Audio_EmitterExists(emitter));
    EXPECT_EQ(instance->soundMap.count, 0);
    g_SequenceManager.DestroyInstance(instance);
}

}  // namespace
