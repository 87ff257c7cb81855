#pragma once

#include <cstdint>

// Which items of a long array may hold an object younger than the array, one bit per item. A
// collection of a younger generation reaches such an array only through the remembered sets, and
// then only these items can lead to objects it collects, so it queues them alone instead of every
// item. Nothing is known while words is null: every item is queued then. Marking every item sets
// the bits afresh, the write barrier sets one for each younger object stored into an item, and
// moving items about without the barrier (shifts, sorts) forgets them all.
struct GCYoungItems {
    uint32_t* words = nullptr;
    int32_t wordCount = 0;

    bool Known() const { return words != nullptr; }
    void Set(int32_t index) { words[index >> 5] |= 1u << (index & 31); }
    void Clear(int32_t index) { words[index >> 5] &= ~(1u << (index & 31)); }
    // Enough words for length items, the new ones clear (all of them when clearAll). False when
    // memory ran out, which the memory manager has reported.
    bool Cover(int32_t length, bool clearAll);
    void Forget();
};

// Shorter arrays cost less to scan whole than to keep track of.
inline constexpr int32_t GC_YOUNG_ITEMS_MIN_LENGTH = 128;
