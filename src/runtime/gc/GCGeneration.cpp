#include "runtime/gc/GCGeneration.h"

#include "runtime/gc/GarbageCollector.h"
#include "runtime/containers/GrowByDoubling.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>

GCGeneration::GCGeneration() : rememberedSet(new ObjectSet(kRememberedSetCapacity)) {}

GCGeneration::~GCGeneration() {
    delete rememberedSet;
    MemoryManager_Free(roots);
}

void GCGeneration::Remember(TVObjectBase* object) {
    object->flags |= OBJECT_FLAG_REMEMBERED;
    rememberedSet->Insert(object, object);
}

void GCGeneration::RemoveObject(TVObjectBase* object) { rememberedSet->Delete(object); }

void GCGeneration::AddRoot(TVObjectBase* object, bool forced) {
    if (!forced && object->generation != index) return;
    if (rootCount == rootCapacity) GrowByDoubling(roots, rootCapacity);
    roots[rootCount++] = object;
}

void GCGeneration::ExtendSlotRange(int32_t slot) {
    lowestSlot = std::min(lowestSlot, slot);
    highestSlot = std::max(highestSlot, slot);
}

void GCGeneration::Reset() {
    rememberedSet->AllocElements(rememberedSet->capacity);
    rootCount = 0;
    lowestSlot = kEmptyLowest;
    highestSlot = kEmptyHighest;
    lastFrameCollected = -1;
    referenceVisited = referenceFreed = 0;
    visited = freed = 0;
    freeRatio = kInitialFreeRatio;
    referenceMaximumAge = maximumAge = 0;
    referenceGeneration = 0;
}

GCGeneration* GC_Generations() {
    // Made on first use, so that no remembered set is allocated during static initialisation.
    static GCGeneration* const generations = [] {
        static GCGeneration records[GC_GENERATION_COUNT];
        for (int32_t i = 0; i < GC_GENERATION_COUNT; ++i) records[i].index = i;
        return records;
    }();
    return generations;
}
