/*
 * Allocates the elements before the array object, so a failed allocation returns null with nothing
 * to undo; a length of 0 leaves items null.
 */
#include "data/structures/DSArray.h"

#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Value.h"

RefDynamicArrayOfRValue* DS_NewArray(int32_t length) {
    RValue* items = nullptr;
    if (length > 0) {
        items = static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue) * size_t(length), __FILE__, __LINE__, true));
        if (!items) return nullptr;
    }
    auto* array = new RefDynamicArrayOfRValue();
    array->items = items;
    array->length = length;
    array->refCount = 1;
    return array;
}
