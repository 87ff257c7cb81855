#include "runtime/gc/GarbageCollector.h"

#include "runtime/gc/GCCollect.h"
#include "runtime/gc/GCGeneration.h"
#include "runtime/gc/GCSlotTable.h"
#include "runtime/gc/GCThread.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/containers/GrowByDoubling.h"
#include "runtime/threads/MainThread.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

GCState g_GC;
GCOwnerStack g_GCOwnerStack;

namespace {

// The object can still be reached by the marking in progress and has not been reached yet.
bool AwaitsMarking(const TVObjectBase* object) {
    return g_GC.inProgress && GC_InCollectionRange(object->gcSlot) && object->visitStamp != g_GC.stamp &&
           object->generation <= g_GC.collectedGeneration;
}

}  // namespace

void GCOwnerStack::Grow() { GrowByDoubling(items, capacity); }

void GCWorkList::Grow() { GrowByDoubling(entries, capacity); }

void GCWorkList::Reserve(int32_t more) {
    while (capacity - count < more) Grow();
}

void GCMarkBitmap::Resize(int32_t slotCapacity, bool clearAll) {
    const int32_t oldCount = wordCount;
    const int32_t newCount = (slotCapacity + 31) / 32;
    if (newCount != oldCount) {
        MemoryManager_ReallocPtr(reinterpret_cast<void**>(&words), sizeof(uint32_t) * size_t(newCount), __FILE__,
                                 __LINE__);
        wordCount = newCount;
    }
    // An empty bitmap has no words at all, and memset must not be handed a null pointer.
    if (wordCount == 0) return;
    if (clearAll) {
        std::memset(words, 0, sizeof(uint32_t) * size_t(wordCount));
    } else if (wordCount > oldCount) {
        std::memset(words + oldCount, 0, sizeof(uint32_t) * size_t(wordCount - oldCount));
    }
}

void GCMarkBitmap::ClearSlots(int32_t start, int32_t end) {
    if (end <= start) return;
    const int32_t first = start >> 5;
    const int32_t last = std::min(wordCount, (end + 31) >> 5);
    if (last > first) std::memset(words + first, 0, sizeof(uint32_t) * size_t(last - first));
}

void GC_WriteBarrierSlow(TVObjectBase* container, TVObjectBase* object, const RValue* cell) {
    // Incremental marking: an unmarked object stored into a container that marking has already
    // passed (or never scans) would be missed; it is queued instead.
    bool queued = false;
    if (AwaitsMarking(object) &&
        (container->visitStamp == g_GC.stamp || !GC_InCollectionRange(container->gcSlot))) {
        TVObjectBase::QueueMark(object, false);
        queued = true;
    }
    // Generations: a collection of a young generation does not trace older ones, so an old-to-young
    // reference is remembered on both sides of every generation it crosses.
    if (object->generation < container->generation) {
        if (container->objectKind == OBJECT_KIND_ARRAY)
            GC_NoteYoungItem(static_cast<RefDynamicArrayOfRValue*>(container), cell);
        GCGeneration* generations = GC_Generations();
        generations[object->generation].Remember(object);
        if (!queued && AwaitsMarking(object)) TVObjectBase::QueueMark(object, false);
        for (int32_t g = object->generation + 1; g < container->generation; ++g) generations[g].Remember(container);
    }
}

void GC_RegisterObject(TVObjectBase* object) {
    object->gcSlot = g_GCSlotTable.Add(object);
    object->generation = GC_GetAllocationGeneration();
    object->creationStamp = g_GC.stamp;
    GC_Generations()[object->generation].ExtendSlotRange(object->gcSlot);
}

void GC_ReleaseSlot(TVObjectBase* object) {
    if (object->gcSlot < 0) return;
    const bool onMainThread = Thread_IsMainThread();
    assert(onMainThread);
    if (onMainThread) g_GCSlotTable.Release(object);
}

void GC_ForgetObject(TVObjectBase* object) {
    GCGeneration* generations = GC_Generations();
    for (int32_t g = 0; g <= object->generation; ++g) generations[g].RemoveObject(object);
}

void GC_ResetGenerations() {
    GC_WaitForThread();
    GC_EndCollection();
    g_GC.nextGeneration = 0;
    g_GC.frameCounter = 0;
    GCGeneration* generations = GC_Generations();
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) generations[g].Reset();
    // Objects that outlived the restart's collection (their dispose methods ran in it) stay within
    // their generation's slots; outside every range, no collection would ever free them.
    for (int32_t slot = 0; slot < g_GCSlotTable.capacity; ++slot) {
        if (const TVObjectBase* object = g_GCSlotTable.entries[slot]) generations[object->generation].ExtendSlotRange(slot);
    }
}
