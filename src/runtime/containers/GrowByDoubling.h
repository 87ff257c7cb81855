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
