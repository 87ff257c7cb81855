#pragma once

#include "runtime/RefDynamicArrayOfRValue.h"

#include <cstdint>

struct RValue;
struct TVObjectBase;

// Element access of variables: the element at an index, or with ARRAY_NO_INDEX the whole value.
// This covers plain arrays read and written in place, growing on write; sharing between owners
// (copy on write) and property objects in cells are the arrays module's to add.

inline constexpr int32_t ARRAY_NO_INDEX = INT32_MIN;

// The last failed element access, for the variable access that reports it.
struct ArrayIndexError {
    bool set;
    int32_t index;
    int32_t length;  // 0 when the cell held no array
};
extern ArrayIndexError Array_IndexError;

// A new empty array held by one value, without owner.
RefDynamicArrayOfRValue* Array_Create();
// Reads the cell, or its element, into result; with asReference the result is a pointer to the
// element (made an array, and grown when grow is set, as needed). A bad index fills
// Array_IndexError, makes the result the number 0 and gives false.
bool Array_GetElement(RValue* result, RValue* cell, TVObjectBase* self, int32_t index, bool asReference, bool grow);
// Stores value into the cell, or into its element (the cell becoming an array when it is none).
void Array_SetValue(RValue* cell, const RValue* value, TVObjectBase* self, int32_t index);
