#pragma once

#include "runtime/memory/MemoryManager.h"

#include <cstdint>

// The handle table of one structure type: a script's handle is a slot index. Slots are handed out
// lowest empty first; the count of slots handed out only grows, so valid handles are
// 0 .. count-1, and the array grows 16 slots at a time. The table owns the structures in it.
template <typename T>
struct DsHandleTable {
    static constexpr int32_t kGrowth = 16;

    T** slots = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    bool InRange(int32_t handle) const { return handle >= 0 && handle < count; }
    // The structure a handle names; null for handles out of range and empty slots.
    T* Get(int32_t handle) const { return InRange(handle) ? slots[handle] : nullptr; }

    // The lowest empty slot, else a new one at the end; -1 when the array cannot grow. The slot
    // stays empty until the caller stores its structure there.
    int32_t Allocate() {
        for (int32_t i = 0; i < count; ++i) {
            if (!slots[i]) return i;
        }
        if (count >= capacity) {
            void* grown = MemoryManager_Realloc(slots, sizeof(T*) * size_t(count + kGrowth), __FILE__, __LINE__);
            if (!grown) return -1;
            slots = static_cast<T**>(grown);
            capacity = count + kGrowth;
        }
        slots[count] = nullptr;
        return count++;
    }

    // Stores the structure in a new slot and answers its handle; -1 (and the structure deleted)
    // when the table cannot grow.
    int32_t Add(T* structure) {
        const int32_t handle = Allocate();
        if (handle < 0) {
            delete structure;
            return -1;
        }
        slots[handle] = structure;
        return handle;
    }

    // Empties the slot before the structure is deleted, so that nothing reached during its
    // destruction finds it there.
    void Destroy(int32_t handle) {
        T* structure = Get(handle);
        if (!structure) return;
        slots[handle] = nullptr;
        delete structure;
    }

    void DestroyAll() {
        for (int32_t i = 0; i < count; ++i) Destroy(i);
    }

    // The number of live structures; highest gets the highest live handle (-1 for none) and
    // slotCount the number of slots handed out.
    int32_t Usage(int32_t* highest, int32_t* slotCount) const {
        int32_t live = 0;
        *highest = -1;
        for (int32_t i = 0; i < count; ++i) {
            if (slots[i]) {
                ++live;
                *highest = i;
            }
        }
        *slotCount = count;
        return live;
    }
};
