#pragma once

#include "layers/sequences/KeyframeStore.h"
#include "layers/sequences/SequenceBase.h"
#include "runtime/containers/HashMap.h"

#include <cstdint>

class CSequenceBaseTrack;

enum SequenceLoopMode : int32_t {
    SEQUENCE_PLAY_ONCE = 0,
    SEQUENCE_LOOP = 1,
    SEQUENCE_PING_PONG = 2,
};

// A sequence asset: a tree of tracks, plus its own message-event and moment keyframes.
class CSequence final : public CSequenceBaseClass {
public:
    CSequence();
    ~CSequence() override;

    bool Mark(uint32_t* bitmap, int32_t bits) override;

    // Applies the playback mode to a head that moved: once stops at an end (finished when it
    // played into it), loop wraps, ping-pong folds back and turns; wrapped says the head met an
    // end. Other modes leave everything as it is.
    static void WrapHeadPosition(const CSequence* sequence, float& head, float& direction, bool& finished,
                                 bool& wrapped);

    int32_t id = 0;  // the slot in the sequence table
    char* name = nullptr;  // owned
    int32_t loopmode = SEQUENCE_PLAY_ONCE;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;  // 0 frames per second, 1 frames per game frame
    float length = 0.0f;
    float xorigin = 0.0f;
    float yorigin = 0.0f;
    float volume = 1.0f;
    uint8_t fromData = 0;
    CKeyFrameStore<CMessageEventKey>* messageEvents;
    CKeyFrameStore<CMomentEventKey>* moments;
    CSequenceBaseTrack* firstTrack = nullptr;
    CSequenceBaseTrack* lastTrack = nullptr;
    int32_t eventFunctionCount = 0;
    // Event id to callable index, turned into method members when the game is prepared.
    HashMap<int, int> eventFunctions{128};
};
