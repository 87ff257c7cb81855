#pragma once

#include "runtime/containers/HashMap.h"
#include "runtime/memory/MemoryManager.h"

#include <cstdint>

// The room's id maps lose their entry array when the room's layers are cleared and get it back
// on the next insert; these reach them safely in either state.
inline constexpr int32_t kLayerMapStartCapacity = 128;

template <typename V>
V LayerMap_Find(const HashMap<int32_t, V>& map, int32_t key) {
    if (!map.elements) return nullptr;
    const auto* element = map.Find(key);
    return element ? element->value : nullptr;
}

template <typename V>
void LayerMap_Insert(HashMap<int32_t, V>& map, int32_t key, V value) {
    if (!map.elements) map.AllocElements(map.capacity > 0 ? map.capacity : kLayerMapStartCapacity);
    map.Insert(key, value);
}

template <typename V>
void LayerMap_Delete(HashMap<int32_t, V>& map, int32_t key) {
    if (map.elements) map.Delete(key);
}

// Frees the entry array; the capacity is kept for the next allocation.
template <typename V>
void LayerMap_FreeEntries(HashMap<int32_t, V>& map) {
    MemoryManager_Free(map.elements);
    map.elements = nullptr;
    map.count = 0;
}
