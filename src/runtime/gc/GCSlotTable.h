#pragma once

#include "runtime/objects/ObjectBase.h"
#include "runtime/threads/MainThread.h"

#include <cassert>
#include <cstdint>

// The global table of collectable objects. An object's GC slot is its index here and its bit in
// the mark bitmap. Main thread only: the collector thread never touches it.
struct GCSlotTable {
    TVObjectBase** entries = nullptr;  // null where a slot is free
    int32_t capacity = 0;
    int32_t liveCount = 0;
    int32_t lowestFreeHint = 0;
    int32_t* freeSlots = nullptr;  // stack of free slots, popped from the top
    int32_t freeSlotCount = 0;
    // One bit per slot, set where an object is entered: a sweep finds the occupied slots that
    // marking did not reach from bit words alone, without reading the entries of the range.
    uint32_t* occupied = nullptr;

    // Enters the object and returns its slot, which never lies in the range of the collection in
    // progress, so that collection cannot sweep an object made while it runs.
    int32_t Add(TVObjectBase* object);
    // Frees the object's slot and sets its GC slot to -1. Inline: a sweep releases every dead
    // object's slot.
    void Release(TVObjectBase* object) {
        assert(Thread_IsMainThread());
        const int32_t slot = object->gcSlot;
        assert(slot >= 0 && slot < capacity && entries[slot] == object && freeSlotCount < capacity);
        entries[slot] = nullptr;
        occupied[slot >> 5] &= ~(1u << (slot & 31));
        freeSlots[freeSlotCount++] = slot;
        if (slot < lowestFreeHint) lowestFreeHint = slot;
        --liveCount;
        object->gcSlot = -1;
    }
    // Compaction: the object moves to a free slot, which becomes its GC slot. Inline: compaction
    // moves nearly every live object of the collected generations.
    void Move(TVObjectBase* object, int32_t slot) {
        assert(Thread_IsMainThread());
        assert(slot >= 0 && slot < capacity && !entries[slot] && entries[object->gcSlot] == object);
        entries[object->gcSlot] = nullptr;
        occupied[object->gcSlot >> 5] &= ~(1u << (object->gcSlot & 31));
        entries[slot] = object;
        occupied[slot >> 5] |= 1u << (slot & 31);
        object->gcSlot = slot;
    }
    // Compaction leaves the stacked slots stale; free slots are then found by scanning.
    void ClearFreeSlots() { freeSlotCount = 0; }
    static int32_t WordCount(int32_t slots) { return (slots + 31) >> 5; }

private:
    void Grow(int32_t rangeSize);
    int32_t PopFreeSlot(int32_t rangeStart, int32_t rangeEnd);
    int32_t ScanForFreeSlot(int32_t rangeStart, int32_t rangeEnd) const;
    // The lowest free slot in [from, to), found from the occupied bits; -1 when there is none.
    int32_t FirstFreeSlot(int32_t from, int32_t to) const;
};

extern GCSlotTable g_GCSlotTable;
