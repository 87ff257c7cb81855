#pragma once

#include "runtime/containers/GrowByDoubling.h"

#include <cstdint>

class CSequence;
class CSequenceInstance;
class KeyframeBase;

// A queue of keyframes crossed in a step, each with what raised it. Emptying keeps the storage.
// While queued, the keyframes and instances stay alive: scripts that run between queueing and
// dispatch (moments, broadcast handlers) may drop the sequences and run the collector.
template <typename Owner>
struct SequenceQueue {
    struct Entry {
        KeyframeBase* keyframe;
        Owner owner;
    };

    Entry* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    void Push(KeyframeBase* keyframe, Owner owner);
    void Clear() { count = 0; }
};

// Message events of sequence elements (by element id), moments of sequence instances, and message
// events of sprites animating through their sequence (by owner id).
extern SequenceQueue<int32_t> SequenceMessageQueue;
extern SequenceQueue<CSequenceInstance*> MomentQueue;
extern SequenceQueue<int32_t> SpriteMessageQueue;

// Queues the message-event keyframes (or moments) the instance's head crossed in its last step.
void SequenceInstance_QueueMessageEvents(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, float fps);
void SequenceInstance_QueueMoments(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, float fps);
// The same for a sprite's sequence, with the sprite's own speed, direction and heads.
void Sequence_QueueMessageEvents(CSequence* sequence, int32_t ownerId, float fps, float speedScale, float direction,
                                 float previousHead, float head);

// Runs the method of every queued moment, moments queued meanwhile included, on its instance.
void Sequence_RunMoments();
