/*
 * Keeps the remembered set, roots and slot range that a collection of one generation works from.
 * Remember adds to the set and, past its threshold, grows it through GrowSet. Repeated
 * PrepareGrowth calls allocate the doubled table and zero it in slices; GrowSet clears the rest
 * and hands it to the set, or rehashes without it when none is large enough.
 */
#include "runtime/gc/GCGeneration.h"

#include "runtime/gc/GarbageCollector.h"
#include "runtime/containers/GrowByDoubling.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

GCGeneration::GCGeneration() : rememberedSet(new ObjectSet(kRememberedSetCapacity)) {}

GCGeneration::~GCGeneration() {
    delete rememberedSet;
    FreeReserve();
    MemoryManager_Free(roots);
}

void GCGeneration::Remember(TVObjectBase* object) {
    object->flags |= OBJECT_FLAG_REMEMBERED | (object->generation != index ? OBJECT_FLAG_REMEMBERED_AS_CONTAINER : 0u);
    // The growth that Insert would make, through the table made ahead.
    if (rememberedSet->count > rememberedSet->threshold) GrowSet(rememberedSet->capacity * 2);
    rememberedSet->Insert(object, object);
}

void GCGeneration::GrowSet(int32_t wanted) {
    ObjectSet& set = *rememberedSet;
    // One more than the present count is the floor, so a small request cannot lose room for what
    // the set already holds.
    const int32_t capacity = ObjectSet::RoundedCapacity(std::max(wanted, set.count + 1));
    if (!reserve_ || reserveCapacity_ < capacity) {
        FreeReserve();
        set.Rehash(capacity);
        return;
    }
    ZeroReserve(ReserveBytes());
    set.RehashInto(reserve_, reserveCapacity_);
    // The set owns the table now.
    reserve_ = nullptr;
    // With the pointer dropped first, this resets the two figures without freeing the table the
    // set now uses.
    FreeReserve();
}

void GCGeneration::PrepareGrowth(int32_t incoming) {
    const ObjectSet& set = *rememberedSet;
    // With a threshold of 6000 the limit is 4500: 4000 objects and 600 incoming pass it.
    if (set.capacity < kReservedFromCapacity || set.count + incoming <= set.threshold / 4 * 3) {
        FreeReserve();
        return;
    }
    const int32_t next = set.capacity * 2;
    if (reserveCapacity_ != next) {
        FreeReserve();
        reserve_ = static_cast<ObjectSet::Element*>(MemoryManager_Alloc(size_t(next) * sizeof(ObjectSet::Element),
                                                                        __FILE__, __LINE__, false));
        // The capacity is still 0 here, so the next call tries again and GrowSet meanwhile does
        // without the table.
        if (!reserve_) return;
        reserveCapacity_ = next;
    }
    // A table of 160 KiB is zeroed up to 64, 128 and then 160 KiB over three calls.
    ZeroReserve(std::min(ReserveBytes(), reserveTouched_ + kReserveTouchedPerStep));
}

size_t GCGeneration::ReserveBytes() const { return size_t(reserveCapacity_) * sizeof(ObjectSet::Element); }

void GCGeneration::ZeroReserve(size_t upTo) {
    // The end must not lie below reserveTouched_, or the unsigned length would wrap.
    std::memset(reinterpret_cast<char*>(reserve_) + reserveTouched_, 0, upTo - reserveTouched_);
    reserveTouched_ = upTo;
}

void GCGeneration::FreeReserve() {
    MemoryManager_Free(reserve_);
    reserve_ = nullptr;
    reserveCapacity_ = 0;
    reserveTouched_ = 0;
}

void GCGeneration::RemoveObject(TVObjectBase* object) { rememberedSet->Delete(object); }

void GCGeneration::AddRoot(TVObjectBase* object, bool forced) {
    if (!forced && object->generation != index) return;
    if (rootCount == rootCapacity) GrowByDoubling(roots, rootCapacity);
    roots[rootCount++] = object;
}

void GCGeneration::ExtendSlotRange(int32_t slot) {
    // The empty bounds lose both comparisons, so a first slot of 40 gives the range 40 to 40.
    lowestSlot = std::min(lowestSlot, slot);
    highestSlot = std::max(highestSlot, slot);
}

void GCGeneration::Reset() {
    rememberedSet->AllocElements(rememberedSet->capacity);
    FreeReserve();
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
        // Remember and AddRoot compare an object's generation with this index, so it is set before
        // the records are handed out.
        for (int32_t i = 0; i < GC_GENERATION_COUNT; ++i) records[i].index = i;
        return records;
    }();
    return generations;
}
