/*
 * Keeps a priority queue as two parallel arrays scanned from the front, so finding a value and
 * choosing the best pair each take one pass. Add appends at the end, while deletions go through
 * RemovePair, which fills the gap with the last pair and so changes the order that settles ties.
 * Each array has its own capacity because one resize can succeed and the other fail.
 */
#include "data/structures/CDSPriority.h"

void CDS_Priority::Add(const RValue* value, const RValue* priority) {
    if (count >= valueCapacity || count >= priorityCapacity) {
        const int64_t wanted = int64_t(count) + 16;
        if (!DS_ResizeSlots(&values, &valueCapacity, wanted) || !DS_ResizeSlots(&priorities, &priorityCapacity, wanted))
            return;
    }
    proxy.EnsureFor(priority);
    proxy.Store(&values[count], value);
    proxy.StoreOwned(&priorities[count], priority);
    ++count;
}

int32_t CDS_Priority::Find(const RValue* value) const {
    for (int32_t i = 0; i < count; ++i) {
        if (DS_Compare(&values[i], value) == 0) return i;
    }
    return -1;
}

void CDS_Priority::ChangePriority(const RValue* value, const RValue* priority) {
    const int32_t i = Find(value);
    if (i >= 0) proxy.Store(&priorities[i], priority);
}

void CDS_Priority::DeleteValue(const RValue* value) {
    const int32_t i = Find(value);
    if (i >= 0) RemovePair(i);
}

RValue* CDS_Priority::FindPriority(const RValue* value) const {
    const int32_t i = Find(value);
    return i >= 0 ? &priorities[i] : nullptr;
}

int32_t CDS_Priority::Best(int direction) const {
    int32_t best = 0;
    for (int32_t i = 1; i < count; ++i) {
        // The strict test keeps the earlier of equals: for priorities 5, 9, 9, direction 1 gives
        // index 1 and direction -1 gives index 0. An empty queue would also give 0, so callers
        // test count first.
        if (direction * DS_Compare(&priorities[i], &priorities[best]) > 0) best = i;
    }
    return best;
}

void CDS_Priority::DeleteBest(RValue* result, int direction) {
    Value_Free(result);
    Value_InitReal(result, 0.0);
    if (count == 0) return;
    const int32_t best = Best(direction);
    // The copy must come before RemovePair, which releases the slot being read.
    Value_Assign(result, &values[best]);
    RemovePair(best);
}

void CDS_Priority::RemovePair(int32_t i) {
    DS_ReleaseSlot(&values[i]);
    DS_ReleaseSlot(&priorities[i]);
    --count;
    // Plain structure copies move the pair without taking new references. With three pairs and i =
    // 0, pair 2 lands in slot 0; when i is the last pair, it is copied onto itself.
    values[i] = values[count];
    priorities[i] = priorities[count];
    // The vacated last pair no longer owns what moved out of it.
    Value_InitReal(&values[count], 0.0);
    Value_InitReal(&priorities[count], 0.0);
}

void CDS_Priority::Clear() {
    count = 0;
    DS_ReleaseSlots(values, 0, valueCapacity);
    DS_ReleaseSlots(priorities, 0, priorityCapacity);
    DS_ResizeSlots(&values, &valueCapacity, 0);
    DS_ResizeSlots(&priorities, &priorityCapacity, 0);
    proxy.Detach();
}

void CDS_Priority::Assign(const CDS_Priority* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        return;
    }
    // Slots beyond the source's capacity are released before the resize cuts them off.
    DS_ReleaseSlots(values, source->valueCapacity, valueCapacity);
    DS_ReleaseSlots(priorities, source->priorityCapacity, priorityCapacity);
    if (!DS_ResizeSlots(&values, &valueCapacity, source->valueCapacity) ||
        !DS_ResizeSlots(&priorities, &priorityCapacity, source->priorityCapacity)) {
        Clear();
        return;
    }
    count = source->count;
    proxy.EnsureLike(source->proxy);
    for (int32_t i = 0; i < valueCapacity; ++i) proxy.StoreOwned(&values[i], &source->values[i]);
    for (int32_t i = 0; i < priorityCapacity; ++i) proxy.StoreOwned(&priorities[i], &source->priorities[i]);
}
