/*
 * Collects the keyframes a sequence's head crossed in a step and later runs the queued moments.
 * The queueing functions work out the head's speed and direction, ask the keyframe store for the
 * crossed index ranges, and push each keyframe together with its owner. Each push also reports the
 * new references to a proxy object, through which the collector reaches what the queues hold.
 * Sequence_RunMoments leaves its queue filled, so a second call without a Clear in between runs
 * the same moments again.
 */
#include "layers/sequences/SequenceQueues.h"

#include "layers/sequences/KeyframeStore.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceInstance.h"
#include "runtime/code/ValueCall.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"

#include <cmath>
#include <type_traits>

SequenceQueue<int32_t> SequenceMessageQueue;
SequenceQueue<CSequenceInstance*> MomentQueue;
SequenceQueue<int32_t> SpriteMessageQueue;

namespace {

// Keeps what the queues hold alive: held by the global container, it marks every queued keyframe
// and instance. Made on first use; a game restart drops the container, and with it the proxy.
class SequenceQueueRoots final : public TVObjectBase {
public:
    SequenceQueueRoots() : TVObjectBase(0, VALUE_UNSET) {
        GC_RegisterObject(this);
        objectKind = OBJECT_KIND_CONTAINER;
        GC_AddToGlobalContainer(this);
    }
    ~SequenceQueueRoots() override {
        // The collector may delete the proxy while the queues live on. Clearing the pointer makes
        // the next Get build a new one instead of returning freed memory.
        if (s_roots == this) s_roots = nullptr;
    }

    bool Mark(uint32_t* bitmap, int32_t bits) override {
        if (!TVObjectBase::Mark(bitmap, bits)) return false;
        QueueEntries(SequenceMessageQueue);
        QueueEntries(MomentQueue);
        QueueEntries(SpriteMessageQueue);
        return true;
    }
    void Free(bool keepSmallMap) override {
        PreFree();
        FreeAndDelete(keepSmallMap, nullptr);
    }
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override { FreeAndDelete(keepSmallMap, deferred); }

    static SequenceQueueRoots* Get() {
        if (!s_roots) s_roots = new SequenceQueueRoots();
        return s_roots;
    }

private:
    template <typename Owner>
    static void QueueEntries(const SequenceQueue<Owner>& queue) {
        // Entries past count, left behind by Clear, are not marked and may point at collected
        // objects.
        for (int32_t i = 0; i < queue.count; ++i) {
            if (queue.items[i].keyframe) QueueMark(queue.items[i].keyframe, false);
            if constexpr (!std::is_integral_v<Owner>) {
                if (queue.items[i].owner) QueueMark(queue.items[i].owner, false);
            }
        }
    }

    static inline SequenceQueueRoots* s_roots = nullptr;
};

// The stores' crossed keyframes, appended range by range in the order the head met them.
template <typename Owner>
void Append(SequenceQueue<Owner>& queue, const IKeyframeStore* store, const int32_t first[2], const int32_t last[2],
            Owner owner) {
    for (int32_t range = 0; range < 2; ++range) {
        // A negative first index means that this range is empty.
        if (first[range] < 0) continue;
        const int32_t step = first[range] <= last[range] ? 1 : -1;
        // Both ends are included, and the exit test follows the push: first 4 and last 2 push 4,
        // 3, 2, while equal ends push one keyframe.
        for (int32_t i = first[range];; i += step) {
            queue.Push(store->keyframes[i], owner);
            if (i == last[range]) break;
        }
    }
}

// The frames the head moves per game frame, and its direction of travel.
struct HeadMotion {
    float speed;
    float direction;
};
HeadMotion Motion(const CSequence* sequence, float fps, float speedScale, float headDirection) {
    float speed = sequence->playbackSpeed;
    // Type 0 is a speed per second: 30 at 60 fps moves the head 0.5 a game frame. Other types are
    // taken as per game frame already.
    if (sequence->playbackSpeedType == 0 && fps > 0) speed /= fps;
    if (speedScale != 0) speed *= speedScale;
    // The speed keeps its sign: -0.5 with a head direction of 1 gives direction -1, and
    // QueueCrossed takes the magnitude itself.
    return {speed, speed < 0 ? -headDirection : headDirection};
}

template <typename Owner>
void QueueCrossed(SequenceQueue<Owner>& queue, const IKeyframeStore* store, const CSequence* sequence, HeadMotion motion,
                  float previous, float head, bool wrapped, Owner owner) {
    if (!store || store->count == 0) return;
    // Game frames per frame of head movement, so a speed of 0.5 gives 2. A still head gets 0 in
    // place of a division by zero.
    const float inverseSpeed = motion.speed != 0 ? 1.0f / std::fabs(motion.speed) : 0.0f;
    int32_t first[2], last[2];
    if (!store->FindCrossedKeys(sequence->loopmode, inverseSpeed, sequence->length, previous, head, motion.direction, first,
                                last, true, wrapped))
        return;
    Append(queue, store, first, last, owner);
}

}  // namespace

template <typename Owner>
void SequenceQueue<Owner>::Push(KeyframeBase* keyframe, Owner owner) {
    if (count == capacity) GrowByDoubling(items, capacity);
    items[count++] = {keyframe, owner};
    // The proxy is fetched anew on each push, since a restart may have dropped the last one.
    TVObjectBase* roots = SequenceQueueRoots::Get();
    GC_WriteBarrier(roots, keyframe);
    if constexpr (!std::is_integral_v<Owner>) GC_WriteBarrier(roots, owner);
}

template struct SequenceQueue<int32_t>;
template struct SequenceQueue<CSequenceInstance*>;

void SequenceInstance_QueueMessageEvents(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, float fps) {
    QueueCrossed(SequenceMessageQueue, sequence->messageEvents, sequence,
                 Motion(sequence, fps, instance->speedScale, instance->headDirection), instance->previousHeadPosition,
                 instance->headPosition, instance->wrapped != 0, elementId);
}

void SequenceInstance_QueueMoments(CSequenceInstance* instance, CSequence* sequence, int32_t, float fps) {
    QueueCrossed(MomentQueue, sequence->moments, sequence, Motion(sequence, fps, instance->speedScale, instance->headDirection),
                 instance->previousHeadPosition, instance->headPosition, instance->wrapped != 0, instance);
}

void Sequence_QueueMessageEvents(CSequence* sequence, int32_t ownerId, float fps, float speedScale, float direction,
                                 float previousHead, float head) {
    QueueCrossed(SpriteMessageQueue, sequence->messageEvents, sequence, Motion(sequence, fps, speedScale, direction),
                 previousHead, head, false, ownerId);
}

void Sequence_RunMoments() {
    // The count is read again after every moment: moments queued by a running moment run too.
    for (int32_t i = 0; i < MomentQueue.count; ++i) {
        // Copied, because a running method may queue more moments and so move the items array.
        const auto entry = MomentQueue.items[i];
        Keyframe<CMomentEventKey>* keyframe = Keyframe_As<CMomentEventKey>(entry.keyframe);
        if (!keyframe || !entry.owner) continue;
        CMomentEventKey* key = nullptr;
        keyframe->channels->ForEach([&key](auto& element) { key = key ? key : element.value; });
        RValue* method = key ? key->FindMemberByName("event") : nullptr;
        if (!method || Value_Kind(method) != VALUE_OBJECT || !method->object || !TVObjectBase::IsMethod(method->object))
            continue;
        // Unsets the self bound into the method object, so that the call's self is the entry's
        // instance. The change stays in the method object afterwards.
        Value_InitUnset(&static_cast<CScriptRef*>(method->object)->boundSelf);
        RValue result;
        Value_InitUnset(&result);
        Value_CallMethodOnSelf(entry.owner, &result, method, 0, nullptr);
        Value_Free(&result);
    }
}
