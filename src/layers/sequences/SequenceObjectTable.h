#pragma once

#include "runtime/gc/GlobalRoots.h"
#include "runtime/memory/MemoryManager.h"

#include <cstddef>
#include <cstdint>

// A table of collected sequence objects in which an object's number is its slot and a null slot
// is free: the sequences, the sequence instances and the curves. An object in the table is held by
// the collector's global container until it leaves the table.
template <typename T>
struct SequenceObjectTable {
    T** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    // Null for a number outside the table or a free slot.
    T* Get(int32_t slot) const { return slot >= 0 && slot < capacity ? items[slot] : nullptr; }

    int32_t SlotOf(const T* object) const {
        for (int32_t i = 0; i < capacity; ++i) {
            if (items[i] == object) return i;
        }
        return -1;
    }

    // Puts the object into the first free slot, doubling the table when it is full, and gives it
    // to the global container; the slot.
    int32_t Add(T* object) {
        if (count == capacity) {
            const int32_t grown = capacity ? capacity * 2 : 1;
            // The grown part comes cleared: free slots.
            MemoryManager_ReallocPtr(reinterpret_cast<void**>(&items), sizeof(T*) * size_t(grown), __FILE__, __LINE__);
            capacity = grown;
        }
        const int32_t slot = SlotOf(nullptr);
        items[slot] = object;
        ++count;
        GC_AddToGlobalContainer(object);
        return slot;
    }

    // Empties the object's slot; false when it is not in the table.
    bool Forget(const T* object) {
        const int32_t slot = object ? SlotOf(object) : -1;
        if (slot < 0) return false;
        items[slot] = nullptr;
        --count;
        return true;
    }

    // Every object leaves the container, and the table is freed.
    void Clear() {
        for (int32_t i = 0; i < capacity; ++i) {
            if (items[i]) GC_RemoveFromGlobalContainer(items[i]);
        }
        MemoryManager_Free(items);
        items = nullptr;
        count = 0;
        capacity = 0;
    }
};
