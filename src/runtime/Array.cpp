/*
 * Reads and writes cells that may hold an array, turning a cell into one when a store or a
 * reference needs it. Array_GetElement copies an item out or hands back a pointer to it, and
 * Array_SetValue stores into it. Both treat ARRAY_NO_INDEX as the whole cell, call ClaimOwner
 * before touching an item, and record a bad index in Array_IndexError.
 */
#include "runtime/Array.h"

#include "runtime/ErrorReport.h"
#include "runtime/GarbageCollector.h"
#include "runtime/MemoryManager.h"
#include "runtime/Value.h"

#include <cstddef>

ArrayIndexError Array_IndexError = {};

namespace {
// A null result is allowed: Array_SetValue has none to reset and only fills in Array_IndexError.
void FailIndex(RValue* result, int32_t index, int32_t length) {
    Array_IndexError = {true, index, length};
    if (result) {
        Value_Free(result);
        Value_InitReal(result, 0);
    }
}

// Replaces the cell's payload with a new empty array.
RefDynamicArrayOfRValue* MakeArray(RValue* cell) {
    RefDynamicArrayOfRValue* array = Array_Create();
    // The old payload is released before the cell is overwritten; the reference taken in
    // Array_Create then belongs to the cell.
    Value_Free(cell);
    cell->array = array;
    cell->flags = 0;
    cell->kind = VALUE_ARRAY;
    GC_WriteBarrier(GC_GetTopContainer(), array);
    return array;
}

// Grows the array to hold index; the new items read as the number 0. False when memory ran out.
bool Grow(RefDynamicArrayOfRValue* array, int32_t index) {
    // The array grows to exactly index + 1 items, so index 5 on an empty array gives length 6. The
    // realloc may move the items, which makes earlier pointers to them stale.
    const size_t length = size_t(index) + 1;
    void* items = MemoryManager_Realloc(array->items, length * sizeof(RValue), __FILE__, __LINE__);
    if (!items) return false;
    array->items = static_cast<RValue*>(items);
    array->length = int32_t(length);
    return true;
}

RefDynamicArrayOfRValue* ArrayOf(const RValue* cell) {
    return Value_Kind(cell) == VALUE_ARRAY ? cell->array : nullptr;
}
}  // namespace

RefDynamicArrayOfRValue* Array_Create() {
    auto* array = new RefDynamicArrayOfRValue();
    array->AddRef();
    return array;
}

bool Array_GetElement(RValue* result, RValue* cell, TVObjectBase* /*self*/, int32_t index, bool asReference,
                      bool grow) {
    if (index == ARRAY_NO_INDEX) {
        Value_Assign(result, cell);
        return true;
    }
    RefDynamicArrayOfRValue* array = ArrayOf(cell);
    if (!array) {
        if (!asReference) {
            Error_Report("trying to index a variable which is not an array");
            FailIndex(result, index, 0);
            return false;
        }
        array = MakeArray(cell);
    }
    array->ClaimOwner();
    // Only a reference with grow set extends the array; a plain read past the end falls through to
    // the failure below.
    if (asReference && grow && index >= array->length && !Grow(array, index)) {
        FailIndex(result, index, array->length);
        return false;
    }
    if (index < 0 || index >= array->length) {
        FailIndex(result, index, array->length);
        return false;
    }
    RValue* item = array->ItemAt(index);
    if (!asReference) {
        Value_Assign(result, item);
        return true;
    }
    Value_Free(result);
    // This points into the item storage itself, so it holds only until the array grows or goes
    // away.
    result->ptr = item;
    result->flags = 0;
    result->kind = VALUE_PTR;
    return true;
}

void Array_SetValue(RValue* cell, const RValue* value, TVObjectBase* /*self*/, int32_t index) {
    if (index == ARRAY_NO_INDEX) {
        Value_Assign(cell, value);
        return;
    }
    // The value may be an element of this very array, which growing moves.
    RValue stored;
    Value_InitCopy(&stored, value);
    RefDynamicArrayOfRValue* array = ArrayOf(cell);
    if (!array) array = MakeArray(cell);
    array->ClaimOwner();
    // A negative index is refused before Grow can see it.
    if (index < 0 || (index >= array->length && !Grow(array, index))) {
        FailIndex(nullptr, index, array->length);
    } else {
        GC_PushOwner(array);
        Value_Assign(array->ItemAt(index), &stored);
        GC_PopOwners(1);
    }
    Value_Destroy(&stored);
}
