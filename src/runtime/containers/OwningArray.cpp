/*
 * Keeps pointers in memory-manager blocks in two ways: an array set to an exact length, whose
 * emptying also frees the items that are manager blocks, and a set that doubles when full and
 * answers one index per distinct pointer.
 */
#include "runtime/containers/OwningArray.h"

void cARRAY_MEMORY::SetLength(int32_t length) {
    if (length <= 0) {
        for (int32_t i = 0; i < count; ++i) {
            if (MemoryManager_IsBlock(items[i])) MemoryManager_Free(items[i]);
        }
        MemoryManager_Free(items);
        items = nullptr;
        count = 0;
        return;
    }
    items = static_cast<void**>(
        MemoryManager_Realloc(items, static_cast<size_t>(length) * sizeof(void*), __FILE__, __LINE__));
    // The added slots are cleared because emptying the array later passes every slot to
    // MemoryManager_IsBlock.
    for (int32_t i = count; i < length; ++i) items[i] = nullptr;
    count = length;
}

int32_t PtrArray_AddUnique(PtrArray* array, void* pointer) {
    for (int32_t i = 0; i < array->count; ++i) {
        if (array->items[i] == pointer) return i;
    }
    // The first call allocates the starting 32 slots without doubling; the 33rd distinct pointer
    // then takes the capacity to 64.
    if (!array->items || array->count == array->capacity) {
        if (array->items) array->capacity *= 2;
        if (array->capacity < 1) array->capacity = 1;
        array->items = static_cast<void**>(MemoryManager_Realloc(
            array->items, static_cast<size_t>(array->capacity) * sizeof(void*), __FILE__, __LINE__));
    }
    array->items[array->count] = pointer;
    return array->count++;
}
