#pragma once

#include "runtime/containers/OwningArray.h"

#include <cstdint>

// The first empty slot of an audio table; when every slot is taken the table grows by growth
// slots and the first new one is answered.
template <typename T>
int64_t Audio_TakeEmptySlot(cArray<T>& table, int64_t growth) {
    for (int64_t i = 0; i < table.count; ++i) {
        if (!table.items[i]) return i;
    }
    const int64_t slot = table.count;
    table.SetLength(table.count + growth);
    return slot;
}

// The entry of the table at id - base; null outside the table or for an empty slot.
template <typename T>
T Audio_TableEntry(const cArray<T>& table, int64_t id, int64_t base) {
    const int64_t index = id - base;
    return index >= 0 && index < table.count ? table.items[index] : nullptr;
}
