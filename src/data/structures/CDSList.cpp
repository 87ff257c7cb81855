/*
 * Keeps an array of values that grows on demand, with slots that own their contents. Inserting and
 * deleting shift slots as raw bytes, so the place a value moved out of is overwritten rather than
 * released. New and replaced elements are written through the proxy link, and growth comes before
 * any change to the elements, so a failed Reserve in Add, Insert or Set leaves them as they were.
 */
#include "data/structures/CDSList.h"

#include "data/structures/DSNestedDestroy.h"
#include "data/structures/DSSort.h"
#include "data/structures/DsMutex.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <utility>

CDS_List::~CDS_List() {
    Clear();
    MemoryManager_Free(items);
}

bool CDS_List::Reserve(int64_t wanted) {
    return wanted <= capacity || DS_ResizeSlots(&items, &capacity, wanted);
}

void CDS_List::Add(const RValue* value) {
    // Grows by an eighth, at least 16: a full list of 800 asks for 900, one without storage for
    // 16. When that fails the value is dropped.
    if (count >= capacity && !Reserve(int64_t(count) + std::max(16, capacity / 8))) return;
    proxy.Store(&items[count], value);
    ++count;
}

void CDS_List::Insert(int32_t index, const RValue* value) {
    if (index < 0 || index > count) return;
    if (count >= capacity && !Reserve(int64_t(count) + 16)) return;
    std::memmove(&items[index + 1], &items[index], sizeof(RValue) * size_t(count - index));
    // The slot's old content moved up a place: it is overwritten, not released.
    items[index].kind = VALUE_UNDEFINED;
    proxy.Store(&items[index], value);
    ++count;
}

void CDS_List::Set(int32_t index, const RValue* value, RValue* previous) {
    if (index < 0) {
        Error_Report("DS_LIST index is negative (%d)\n", index);
        return;
    }
    if (index >= DS_MAX_ELEMENTS) {
        Error_Report("DS_LIST index is too large (%d)\n", index);
        return;
    }
    if (index >= count) {
        // Asks for 16 slots beyond the new count, so index 100 wants 117.
        if (index + 1 >= capacity && !Reserve(std::min<int64_t>(int64_t(index) + 1 + 16, DS_MAX_ELEMENTS))) return;
        count = index + 1;
    }
    // Taken before the store, which overwrites the slot.
    if (previous) Value_Assign(previous, &items[index]);
    proxy.Store(&items[index], value);
}

void CDS_List::Replace(int32_t index, const RValue* value) {
    if (index >= 0 && index < count) proxy.Store(&items[index], value);
}

void CDS_List::Delete(int32_t index) {
    if (index < 0 || index >= count) return;
    DS_ReleaseSlot(&items[index]);
    std::memmove(&items[index], &items[index + 1], sizeof(RValue) * size_t(count - index - 1));
    // After the shift this slot repeats its lower neighbour's bytes, or is the one just released,
    // so it is reset without a release.
    Value_InitReal(&items[count - 1], 0.0);
    --count;
}

int32_t CDS_List::FindIndex(const RValue* value) const {
    for (int32_t i = 0; i < count; ++i) {
        if (DS_Compare(&items[i], value) == 0) return i;
    }
    return -1;
}

void CDS_List::Clear() {
    DsMutexLock lock;
    DS_ClearingScope scope(&clearing);
    for (int32_t i = 0; i < count; ++i) {
        // Needs the mark bits, so they are stripped only afterwards, before the release.
        DS_DestroyNested(&items[i]);
        items[i].kind &= ~DS_MARK_BITS;
        DS_ReleaseSlot(&items[i]);
    }
    count = 0;
    proxy.Detach();
}

void CDS_List::Sort(bool ascending) { DS_SortValues(items, count, ascending ? 1 : -1); }

void CDS_List::Shuffle(DS_RandomBelow randomBelow) {
    // Eight random swaps per element, 80 for 10; an empty list never calls randomBelow.
    for (int64_t step = 0, steps = int64_t(count) * 8; step < steps; ++step) {
        const uint32_t i = randomBelow(count);
        const uint32_t j = randomBelow(count);
        std::swap(items[i], items[j]);
    }
}

void CDS_List::Assign(const CDS_List* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        return;
    }
    // Slots beyond the source's capacity are released before the resize can cut them off.
    DS_ReleaseSlots(items, source->capacity, capacity);
    if (!DS_ResizeSlots(&items, &capacity, source->capacity)) return;
    count = source->count;
    proxy.EnsureLike(source->proxy);
    for (int32_t i = 0; i < capacity; ++i) proxy.StoreOwned(&items[i], &source->items[i]);
}
