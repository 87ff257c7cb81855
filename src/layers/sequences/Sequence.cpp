/*
 * Sets up a sequence with its script members and two keyframe stores, and reports to the collector
 * what it keeps alive. Each pointer stored here needs its write barrier, and Mark must queue it.
 */
#include "layers/sequences/Sequence.h"
#include "layers/sequences/ScriptClasses.h"

#include "layers/sequences/Track.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"

namespace {

TVObjectBase* s_prototype = nullptr;

// The members that later hold the sequence's event methods; -1 until one is bound.
constexpr const char* kEventMembers[] = {
    "event_create",     "event_destroy",      "event_clean_up",     "event_step",
    "event_step_begin", "event_step_end",     "event_async_system", "event_broadcast_message",
};

}  // namespace

CSequence::CSequence() {
    objectKind = OBJECT_KIND_SEQUENCE;
    const std::span<const PropertyTableEntry> properties = Sequence_ScriptProperties();
    InitWithPrototype(&s_prototype, "Sequence", "SequencePrototype", properties.data(), int32_t(properties.size()));
    for (const char* member : kEventMembers) AddReal(member, -1.0, 0);
    // The header gives neither store pointer an initial value, so both are indeterminate until
    // assigned here.
    messageEvents = new CKeyFrameStore<CMessageEventKey>();
    GC_WriteBarrier(this, messageEvents);
    moments = new CKeyFrameStore<CMomentEventKey>();
    GC_WriteBarrier(this, moments);
}

// Only the name is freed: stores and tracks are collected objects, and deleting them here would
// free them twice.
CSequence::~CSequence() { MemoryManager_Free(name); }

bool CSequence::Mark(uint32_t* bitmap, int32_t bits) {
    // When the base returns false, no references are queued and the caller gets false too.
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    if (messageEvents) QueueMark(messageEvents, false);
    if (moments) QueueMark(moments, false);
    // The later tracks of the list are reached one from the other.
    if (firstTrack) QueueMark(firstTrack, false);
    return true;
}
