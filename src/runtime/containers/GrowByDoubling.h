#pragma once

#include "runtime/memory/MemoryManager.h"

#include <cstddef>
#include <cstdint>

// Grows an array of the collector that starts at one entry and doubles each time it is full. The
// memory manager serves any thread, so the collector thread grows its lists this way too.
template <typename T>
void GrowByDoubling(T*& items, int32_t& capacity) {
    capacity = capacity ? capacity * 2 : 1;
    MemoryManager_ReallocPtr(reinterpret_cast<void**>(&items), sizeof(T) * size_t(capacity), __FILE__, __LINE__);
}

// A list of the collector that only grows: appended to, read, and emptied by setting the count to
// 0, keeping its block for the next use.
template <typename T>
struct GrowingArray {
    T* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    void Append(T item) {
        if (count == capacity) GrowByDoubling(items, capacity);
        items[count++] = item;
    }
};
