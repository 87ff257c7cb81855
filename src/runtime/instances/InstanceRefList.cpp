/*
 * Holds the three lists of deferred changes and the array handling behind them. Order is kept and
 * repeats are refused by scanning from the front, so Add and Remove take time in proportion to the
 * count.
 */
#include "runtime/instances/InstanceRefList.h"

#include "runtime/memory/MemoryManager.h"

InstanceRefList ObjectChangeList;
InstanceRefList ActivationChangeList;
InstanceRefList DepthChangeList;

namespace {
constexpr int32_t kFirstCapacity = 32;
}

InstanceRefList::~InstanceRefList() { MemoryManager_Free(items); }

void InstanceRefList::Add(CInstance* instance) {
    for (int32_t i = 0; i < count; ++i) {
        if (items[i] == instance) return;
    }
    if (count == capacity) {
        // Capacity goes 32, 64, 128 and so on and does not shrink, as Remove and Clear lower only
        // the count.
        capacity = capacity ? capacity * 2 : kFirstCapacity;
        items = static_cast<CInstance**>(MemoryManager_Realloc(items, sizeof(CInstance*) * capacity, __FILE__, __LINE__));
    }
    items[count++] = instance;
}

void InstanceRefList::Remove(CInstance* instance) {
    for (int32_t i = 0; i < count; ++i) {
        if (items[i] != instance) continue;
        for (int32_t j = i + 1; j < count; ++j) items[j - 1] = items[j];
        --count;
        return;
    }
}
