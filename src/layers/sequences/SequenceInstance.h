#pragma once

#include "layers/sequences/SequencePathArray.h"
#include "layers/sequences/SequenceBase.h"
#include "runtime/containers/HashMap.h"

#include <cstdint>

class CInstanceTrackKey;
class CParticleTrackKey;
class CSequenceBaseTrack;
class TrackEvalNode;

// A voice and emitter of an audio key, by the key's path from the root sequence.
struct SequenceSoundRecord {
    int32_t voiceId = -1;
    int32_t direction = 1;
    int32_t emitterIndex = -1;
    SequencePathArray path;
    SequenceSoundRecord* nextInBucket = nullptr;  // another path of the same hash
};

// An instance of an instance key, by the key's path from the root sequence.
struct SequenceInstanceRecord {
    CInstanceTrackKey* key = nullptr;
    int32_t replacement = -1;  // object index, or above 9999 an instance id; -1 none
    int32_t instanceId = -1;
    uint8_t createdBySequence = 0;
    SequencePathArray path;
    SequenceInstanceRecord* nextInBucket = nullptr;  // another path of the same hash
};

// Visits every record of a sound or instance map, each bucket's chain in turn. The visitor may
// not change the map.
template <typename Record, typename Visit>
void SequenceRecords_ForEach(HashMap<int, Record*>& map, Visit&& visit) {
    map.ForEach([&visit](typename HashMap<int, Record*>::Element& element) {
        for (Record* record = element.value; record;) {
            Record* next = record->nextInBucket;
            visit(record);
            record = next;
        }
    });
}

// One playing copy of a sequence.
class CSequenceInstance final : public CSequenceBaseClass {
public:
    CSequenceInstance();
    ~CSequenceInstance() override;

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    // Stops the voices and frees the emitters before the collector frees the instance.
    void PreFree() override;

    // The record of the path the stack holds now, or null.
    SequenceSoundRecord* FindSoundRecord();
    SequenceInstanceRecord* FindInstanceRecord();
    // Makes an emitter for every audio key under the tracks from first, one per path; the caller
    // has pushed the root sequence on the path stack.
    void PrepareEmitters(CSequenceBaseTrack* first);
    // Makes or records the instances of the instance keys under the tracks from first. object -1
    // only creates what is missing (by depth 0 for layer id -1, else on that layer); -3 or an
    // object index overrides the keys of every object or of that one with the replacement: an
    // instance id when above 9999, else an object index.
    void SyncTrackInstances(CSequenceBaseTrack* first, int32_t object, int32_t replacement, int32_t layerId);
    // The instances the instance map holds leave the sequence's hold: not in sequence, no owner.
    void ReleaseInstances();
    // Pauses the voices and releases the instances; nothing when already paused.
    void Pause();
    // Resumes the paused voices; nothing when not paused.
    void Resume();
    // Stops every voice; the records stay, without a voice.
    void StopSounds();
    // Stops the voices, frees the emitters and empties the sound map.
    void ReleaseSounds();

    int32_t id = -1;  // the slot in the sequence-instance table
    TrackEvalNode* activeTracks = nullptr;
    int32_t sequenceIndex = -1;
    float headPosition = 0.0f;
    float previousHeadPosition = 0.0f;
    float headDirection = 1.0f;
    float speedScale = 1.0f;
    float volume = 1.0f;
    uint8_t paused = 0;
    uint8_t finished = 0;
    uint8_t started = 0;
    uint8_t wrapped = 0;
    int32_t elementID = -1;
    HashMap<int, SequenceSoundRecord*> soundMap{8};
    HashMap<int, SequenceInstanceRecord*> instanceMap{8};
    HashMap<int, int> particleMap{128};  // track id to particle-system index
    // Track id to the particle key drawn last (null for none): another key replaces the system.
    // Only compared, never followed.
    HashMap<int, CParticleTrackKey*> lastDrawnMap{128};
};
