#pragma once

#include "runtime/code/CodeFrame.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/Value.h"

#include <cstdint>

struct TVObjectBase;

// Script arrays as values see them. A value that writes into an array it does not own, while
// others hold it too, first gets a copy of its own (copy-on-write): arrays passed around behave
// like values, and the owner writes in place. The owner token is the self of the code that made or
// first touched the array (Code_CurrentSelf). Growth by writing past the end fills the new items
// with zero bytes, which read as the number 0. Two-dimensional arrays are arrays of arrays.
// Main thread only.

// The element index meaning "the whole value" in element reads and stores.
inline constexpr int32_t ARRAY_NO_INDEX = INT32_MIN;

// The last failed element access of Array_GetElement, Array_SetValue and Array_SetElement, which
// do not report bad indexes themselves: the variable access that called them does, from here.
struct ArrayIndexError {
    bool set;
    int32_t index;
    int32_t length;  // 0 when the cell held no array
};
extern ArrayIndexError Array_IndexError;

// The game's copy-on-write option, on unless the game turns it off; off, everyone writes in place.
extern bool Array_CopyOnWrite;

// An empty array held by one value, without owner.
RefDynamicArrayOfRValue* Array_Create();
inline constexpr int32_t ARRAY_TO_END = 0x7FFFFFFF;
// A new array held by one value, owned by owner, with copies (references taken) of the source's
// items [start, start + count); a count of ARRAY_TO_END copies up to the source's end. The range is
// clamped to the items the source has. Null for a null source. The source's count is untouched.
RefDynamicArrayOfRValue* Array_CopyRange(RefDynamicArrayOfRValue* source, TVObjectBase* owner, int32_t start,
                                         int32_t count);

// The slow paths of the two inline accesses below.
RValue* Array_ElementForWriteSlow(RValue* value, int32_t index);
const RValue* Array_ReadRefSlow(const RValue* value, int32_t index);

// The item that a[index] = v stores into: the value becomes an array when it is none, the current
// self gets its own copy of an array that others share, and index >= length grows the array. An
// immutable array is reported. A negative index gives null (and fills Array_IndexError): the store
// is then skipped.
inline RValue* Array_ElementForWrite(RValue* value, int32_t index) {
    if (Value_Kind(value) == VALUE_ARRAY) {
        RefDynamicArrayOfRValue* array = value->array;
        if (array && uint32_t(index) < uint32_t(array->length) && !(array->arrayFlags & RefDynamicArrayOfRValue::IMMUTABLE) &&
            (array->owner == Code_CurrentSelf || array->refCount == 1 || !Array_CopyOnWrite)) [[likely]]
            return &array->items[index];
    }
    return Array_ElementForWriteSlow(value, index);
}

// Array_ElementForWrite, then the value's array goes on the collector's owner stack for the store;
// the caller stores (when the item is not null) and pops one owner in every case.
RValue* Value_ArrayWriteRef(RValue* value, int32_t index);

// The item that a read of a[index] gives. A bad index is reported, and so is a value that is no
// array (which then reads as itself). When the report returns, a bad index reads as a constant
// undefined that must not be written.
inline const RValue* Value_ArrayReadRef(const RValue* value, int32_t index) {
    if (Value_Kind(value) == VALUE_ARRAY && value->array) [[likely]] {
        RefDynamicArrayOfRValue* array = value->array;
        array->ClaimOwner();
        if (uint32_t(index) < uint32_t(array->length)) [[likely]]
            return &array->items[index];
    }
    return Array_ReadRefSlow(value, index);
}

// The item of an array argument, or null when the value is no array or the index is out of range.
// An unset value is reported.
RValue* Array_PeekElement(const RValue* value, int32_t index);

// Reads the cell, or its element at index, into result (released first). A cell holding a property
// object reads through its getter. With asReference the result is a ptr value addressing the
// element, which is made an array when it is none; grow lets such a reference extend the array. A
// bad index fills Array_IndexError, makes the result the number 0 and gives false.
bool Array_GetElement(RValue* result, RValue* cell, TVObjectBase* self, int32_t index, bool asReference, bool grow);

// Stores value into the cell, or into its element at index (the cell becoming an array when it is
// none). Property objects in the cell or the element take the value through their setter.
void Array_SetValue(RValue* cell, const RValue* value, TVObjectBase* self, int32_t index);
// Stores value into element index of the array that arrayValue holds, in place.
void Array_SetElement(RValue* arrayValue, const RValue* value, TVObjectBase* self, int32_t index);

// Stores value into the cell: through the setter of a property object that the cell holds, else as
// a copy with references.
void Value_SetWithAccessor(RValue* cell, const RValue* value, TVObjectBase* self, int32_t index);
