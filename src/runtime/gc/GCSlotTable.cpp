#include "runtime/gc/GCSlotTable.h"

#include "runtime/gc/GarbageCollector.h"
#include "runtime/threads/MainThread.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>

GCSlotTable g_GCSlotTable;

namespace {

constexpr int32_t kInitialCapacity = 128;

}  // namespace

void GCSlotTable::Grow(int32_t rangeSize) {
    const int32_t oldCapacity = capacity;
    const int32_t newCapacity = oldCapacity ? (oldCapacity + rangeSize) * 3 / 2 : kInitialCapacity;
    // A reallocated block is cleared past the old contents, so the new entries start free.
    MemoryManager_ReallocPtr(reinterpret_cast<void**>(&entries), sizeof(TVObjectBase*) * size_t(newCapacity),
                             __FILE__, __LINE__);
    MemoryManager_ReallocPtr(reinterpret_cast<void**>(&freeSlots), sizeof(int32_t) * size_t(newCapacity), __FILE__,
                             __LINE__);
    MemoryManager_ReallocPtr(reinterpret_cast<void**>(&occupied), sizeof(uint32_t) * size_t(WordCount(newCapacity)),
                             __FILE__, __LINE__);
    // Highest first, so that the lowest new slot is on top.
    for (int32_t slot = newCapacity - 1; slot >= oldCapacity; --slot) freeSlots[freeSlotCount++] = slot;
    capacity = newCapacity;
}

int32_t GCSlotTable::PopFreeSlot(int32_t rangeStart, int32_t rangeEnd) {
    // Slots that fail the test are dropped; the scan finds them again once they are usable.
    while (freeSlotCount > 0) {
        const int32_t slot = freeSlots[--freeSlotCount];
        if ((slot < rangeStart || slot >= rangeEnd) && !entries[slot]) return slot;
    }
    return -1;
}

int32_t GCSlotTable::FirstFreeSlot(int32_t from, int32_t to) const {
    // Thirty-two slots a word: after a compaction the scan starts below tens of thousands of
    // packed objects.
    for (int32_t slot = from; slot < to; slot = (slot | 31) + 1) {
        const uint32_t free = ~occupied[slot >> 5] & (~0u << (slot & 31));
        if (free) {
            const int32_t found = (slot & ~31) + std::countr_zero(free);
            return found < to ? found : -1;
        }
    }
    return -1;
}

int32_t GCSlotTable::ScanForFreeSlot(int32_t rangeStart, int32_t rangeEnd) const {
    const int32_t hint = lowestFreeHint;
    // From the hint up to the range, then above the range, then what lies below the hint on either
    // side of the range: every slot outside the range is looked at once.
    const struct {
        int32_t from, to;
    } spans[] = {
        {hint, std::min(capacity, rangeStart)},
        {std::max(rangeEnd, hint), capacity},
        {rangeEnd, hint},
        {0, std::min(hint, rangeStart)},
    };
    for (const auto& span : spans) {
        const int32_t slot = FirstFreeSlot(span.from, span.to);
        if (slot >= 0) return slot;
    }
    return -1;
}

int32_t GCSlotTable::Add(TVObjectBase* object) {
    assert(Thread_IsMainThread());
    const int32_t rangeStart = g_GC.rangeStart;
    const int32_t rangeEnd = g_GC.rangeEnd;
    const int32_t rangeSize = rangeEnd - rangeStart;
    // Growing whenever the slots outside the range could all be taken keeps one of them free.
    if (capacity - rangeSize <= liveCount) Grow(rangeSize);
    int32_t slot = PopFreeSlot(rangeStart, rangeEnd);
    if (slot < 0) slot = ScanForFreeSlot(rangeStart, rangeEnd);
    assert(slot >= 0);
    entries[slot] = object;
    occupied[slot >> 5] |= 1u << (slot & 31);
    ++liveCount;
    lowestFreeHint = slot;
    return slot;
}
