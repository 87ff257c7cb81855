#pragma once

#include "layers/sequences/SequencePathArray.h"
#include "layers/sequences/SequenceBase.h"
#include "runtime/containers/HashMap.h"

#include <cstdint>

class CInstanceTrackKey;
class TrackEvalNode;

// A voice and emitter of an audio key, by the key's path from the root sequence.
struct SequenceSoundRecord {
    int32_t voiceId = -1;
    int32_t direction = 1;
    int32_t emitterIndex = -1;
    SequencePathArray path;
};

// An instance of an instance key, by the key's path from the root sequence.
struct SequenceInstanceRecord {
    CInstanceTrackKey* key = nullptr;
    int32_t replacement = -1;  // object index, or above 9999 an instance id; -1 none
    int32_t instanceId = -1;
    uint8_t createdBySequence = 0;
    SequencePathArray path;
};

// One playing copy of a sequence.
class CSequenceInstance final : public CSequenceBaseClass {
public:
    CSequenceInstance();
    ~CSequenceInstance() override;

    bool Mark(uint32_t* bitmap, int32_t bits) override;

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
};
