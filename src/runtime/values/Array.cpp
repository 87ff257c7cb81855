#include "runtime/values/Array.h"

#include "runtime/code/CompiledCode.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/PropertyObject.h"
#include "runtime/code/VariableAccess.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

ArrayIndexError Array_IndexError = {};
bool Array_CopyOnWrite = true;

namespace {

constexpr const char* kImmutableMessage = "Unable to write to immutable array";

bool IsImmutable(const RefDynamicArrayOfRValue* array) {
    return (array->arrayFlags & RefDynamicArrayOfRValue::IMMUTABLE) != 0;
}

// A value that holds no array reads as having none, whatever its kind.
RefDynamicArrayOfRValue* ArrayOf(const RValue* value) {
    return Value_Kind(value) == VALUE_ARRAY ? value->array : nullptr;
}

// Arrays that compiled code makes in its locals are held by no object: the global object stands in
// as their container.
TVObjectBase* ContainerOr(TVObjectBase* container) { return container ? container : g_GlobalObject; }

void FailIndex(RValue* result, int32_t index, int32_t length) {
    Array_IndexError = {true, index, length};
    if (!result) return;
    Value_Free(result);
    Value_InitReal(result, 0);
}

// Releases the value's payload and makes it hold the array.
void HoldNewArray(RValue* value, RefDynamicArrayOfRValue* array, TVObjectBase* container) {
    Value_SetArray(value, array);
    GC_WriteBarrier(container, array, value);
}

// The value gives up its share of the array for a whole copy of its own, owned by the current self.
RefDynamicArrayOfRValue* TakeOwnCopy(RValue* value, TVObjectBase* container) {
    RefDynamicArrayOfRValue* shared = value->array;
    RefDynamicArrayOfRValue* copy = Array_CopyRange(shared, Code_CurrentSelf, 0, ARRAY_TO_END);
    shared->DecRef();
    value->array = copy;
    GC_WriteBarrier(container, copy, value);
    return copy;
}

bool MustCopyBeforeWrite(const RefDynamicArrayOfRValue* array) {
    return Array_CopyOnWrite && array->owner != Code_CurrentSelf && array->refCount != 1;
}

// Extends the array to index + 1 items; the new ones are zero bytes. The item block grows by half
// again at least, so that an array filled element by element copies each item a bounded number
// of times. False when memory ran out, which the memory manager has already reported.
bool Grow(RefDynamicArrayOfRValue* array, int32_t index) {
    const size_t length = size_t(index) + 1;
    const size_t old = size_t(array->length);
    if (length * sizeof(RValue) > MemoryManager_UsableSize(array->items)) {
        const size_t room = std::max(length, std::min(old + old / 2, size_t(INT32_MAX)));
        void* items = MemoryManager_Realloc(array->items, room * sizeof(RValue), __FILE__, __LINE__);
        if (!items) return false;
        array->items = static_cast<RValue*>(items);
    }
    std::memset(static_cast<void*>(array->ItemAt(int32_t(old))), 0, (length - old) * sizeof(RValue));
    array->length = int32_t(length);
    return true;
}

// The element read of a cell that holds an array (or a null array).
bool GetArrayElement(RValue* result, RValue* cell, TVObjectBase* self, int32_t index, bool asReference, bool grow) {
    RefDynamicArrayOfRValue* array = cell->array;
    if (index == ARRAY_NO_INDEX) {
        if (array) array->ClaimOwner();
        Value_Assign(result, cell);
        return true;
    }
    if (!array) {
        FailIndex(result, index, 0);
        return false;
    }
    array->ClaimOwner();
    if (asReference && grow) {
        // The copy comes before the growth: a shared array must not change length under its owner.
        if (Array_CopyOnWrite && array->owner != Code_CurrentSelf)
            array = TakeOwnCopy(cell, ContainerOr(Variable_CurrentContainer));
        if (index >= array->length) Grow(array, index);
    }
    if (uint32_t(index) >= uint32_t(array->length)) {
        FailIndex(result, index, array->length);
        return false;
    }
    RValue* item = &array->items[index];
    if (!asReference) {
        if (Property_IsProperty(item))
            Property_Get(item->object, self, result, index);
        else
            Value_Assign(result, item);
        return true;
    }
    if (!ArrayOf(item)) HoldNewArray(item, Array_Create(), array);
    Value_SetPointer(result, item);
    return true;
}

// Stores into element index of the array in place, growing it as needed.
void StoreElement(RefDynamicArrayOfRValue* array, const RValue* value, TVObjectBase* self, int32_t index) {
    if (IsImmutable(array)) Error_Report("%s", kImmutableMessage);
    if (index < 0) {
        FailIndex(nullptr, index, array->length);
        return;
    }
    if (index >= array->length) {
        const uintptr_t oldItems = reinterpret_cast<uintptr_t>(array->items);
        const uintptr_t oldEnd = oldItems + sizeof(RValue) * size_t(array->length);
        if (!Grow(array, index)) {
            FailIndex(nullptr, index, array->length);
            return;
        }
        // An element of this very array moved with the items.
        const uintptr_t at = reinterpret_cast<uintptr_t>(value);
        if (at >= oldItems && at < oldEnd) value = &array->items[(at - oldItems) / sizeof(RValue)];
        // The new item is zero bytes, a real that holds nothing and is no property: the value is
        // written without reading it back, which would wait on the stores that just cleared it.
        GCOwnerScope owner(array);
        Value_InitCopy(&array->items[index], value);
        return;
    }
    GCOwnerScope owner(array);
    Value_SetWithAccessor(&array->items[index], value, self, index);
}

}  // namespace

RefDynamicArrayOfRValue* Array_Create() {
    auto* array = new RefDynamicArrayOfRValue();
    array->AddRef();
    return array;
}

RefDynamicArrayOfRValue* Array_CopyRange(RefDynamicArrayOfRValue* source, TVObjectBase* owner, int32_t start,
                                         int32_t count) {
    if (!source) return nullptr;
    const int32_t length = source->length;
    if (start < 0) start = 0;
    if (start > length) start = length;
    if (count < 0 || count > length - start) count = length - start;

    RefDynamicArrayOfRValue* copy = Array_Create();
    copy->owner = owner;
    if (count == 0) return copy;
    copy->items = static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue) * size_t(count), __FILE__, __LINE__, false));
    GCOwnerScope container(copy);
    for (int32_t i = 0; i < count; ++i) Value_InitCopy(&copy->items[i], &source->items[start + i]);
    copy->length = count;
    return copy;
}

RValue* Array_ElementForWriteSlow(RValue* value, int32_t index) {
    RefDynamicArrayOfRValue* array = ArrayOf(value);
    if (!array) {
        array = Array_Create();
        array->owner = Code_CurrentSelf;
        HoldNewArray(value, array, ContainerOr(GC_GetTopContainer()));
    } else if (MustCopyBeforeWrite(array)) {
        array = TakeOwnCopy(value, ContainerOr(GC_GetTopContainer()));
    }
    if (IsImmutable(array)) Error_Report("%s", kImmutableMessage);
    if (index < 0) {
        FailIndex(nullptr, index, array->length);
        return nullptr;
    }
    if (index >= array->length && !Grow(array, index)) return nullptr;
    return &array->items[index];
}

RValue* Value_ArrayWriteRef(RValue* value, int32_t index) {
    RValue* item = Array_ElementForWrite(value, index);
    GC_PushOwner(value->array);
    return item;
}

const RValue* Array_ReadRefSlow(const RValue* value, int32_t index) {
    const RefDynamicArrayOfRValue* array = ArrayOf(value);
    if (!array) {
        Error_Report("trying to index variable that is not an array");
        return value;
    }
    Error_Report("index out of bounds request %d maximum size is %d", index, array->length);
    // Compiled code reads through what it is given, so it gets a value rather than null.
    return &Value_UndefinedConst;
}

RValue* Array_PeekElement(const RValue* value, int32_t index) {
    if (Value_Kind(value) == VALUE_UNSET) {
        Error_Report("ARRAY argument is unset");
        return nullptr;
    }
    RefDynamicArrayOfRValue* array = ArrayOf(value);
    if (!array || uint32_t(index) >= uint32_t(array->length)) return nullptr;
    return &array->items[index];
}

bool Array_GetElement(RValue* result, RValue* cell, TVObjectBase* self, int32_t index, bool asReference, bool grow) {
    if (Value_Kind(cell) == VALUE_ARRAY) return GetArrayElement(result, cell, self, index, asReference, grow);
    if (index != ARRAY_NO_INDEX && asReference) {
        HoldNewArray(cell, Array_Create(), ContainerOr(Variable_CurrentContainer));
        return GetArrayElement(result, cell, self, index, asReference, grow);
    }
    if (Property_IsProperty(cell)) {
        Property_Get(cell->object, self, result, index);
        return true;
    }
    if (index != ARRAY_NO_INDEX) {
        Error_Report("trying to index a variable which is not an array");
        FailIndex(result, index, 0);
        return false;
    }
    Value_Assign(result, cell);
    return true;
}

void Array_SetValue(RValue* cell, const RValue* value, TVObjectBase* self, int32_t index) {
    if (index == ARRAY_NO_INDEX || Property_IsProperty(cell)) {
        Value_SetWithAccessor(cell, value, self, index);
        return;
    }
    RefDynamicArrayOfRValue* array = ArrayOf(cell);
    if (!array) {
        array = Array_Create();
        HoldNewArray(cell, array, GC_GetTopContainer());
    } else if (MustCopyBeforeWrite(array)) {
        array = TakeOwnCopy(cell, ContainerOr(GC_GetTopContainer()));
    }
    array->ClaimOwner();
    StoreElement(array, value, self, index);
}

void Array_SetElement(RValue* arrayValue, const RValue* value, TVObjectBase* self, int32_t index) {
    RefDynamicArrayOfRValue* array = ArrayOf(arrayValue);
    if (!array) {
        FailIndex(nullptr, index, 0);
        return;
    }
    StoreElement(array, value, self, index);
}

void Value_SetWithAccessor(RValue* cell, const RValue* value, TVObjectBase* self, int32_t index) {
    if (Property_IsProperty(cell)) {
        Property_Set(cell->object, self, value, index);
        return;
    }
    Value_Assign(cell, value);
}
