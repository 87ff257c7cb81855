#pragma once

#include "functions/BuiltinResults.h"
#include "layers/sequences/SequenceBase.h"
#include "layers/sequences/SequenceManager.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ObjectServices.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/Value.h"

#include <cstdint>
#include <vector>

// The pieces that the accessors of the sequence script classes share: the index rule of scalars,
// the conversions of assigned values and the readers of object lists.

// Scalars refuse an element index; true when the access may go on.
inline bool Property_NotIndexed(int32_t index) {
    if (index == PROPERTY_NO_INDEX) return true;
    Error_Report("trying to index a property which is not an array");
    return false;
}

// An int32 value (fresh storage, nothing released).
inline void Property_InitInt32(RValue* value, int32_t number) {
    value->v32 = number;
    value->flags = 0;
    value->kind = VALUE_INT32;
}

// The object a struct value holds when it is of that kind; null otherwise.
inline TVObjectBase* Property_ObjectOfKind(const RValue* value, int32_t kind) {
    if (Value_Kind(value) != VALUE_OBJECT || !value->object || value->object->objectKind != kind) return nullptr;
    return value->object;
}

// The object as a struct value, or the real -1 for none.
inline void Property_InitObjectOrNone(RValue* value, TVObjectBase* object) {
    if (object) {
        Value_InitObject(value, object);
    } else {
        Value_InitReal(value, -1.0);
    }
}

// The array of a whole-array write: null, after the report where there is one, when the write is
// given an index, a value that is no array, or an array with items but no storage for them.
inline const RefDynamicArrayOfRValue* Property_ArrayToWrite(const RValue* value, int32_t index, const char* property) {
    if (index != PROPERTY_NO_INDEX) {
        Error_Report("Can't currently set an individual element of the %s property", property);
        return nullptr;
    }
    if (Value_Kind(value) != VALUE_ARRAY || !value->array) return nullptr;
    const RefDynamicArrayOfRValue* array = value->array;
    if (array->length > 0 && !array->items) {
        Error_Report("Invalid array passed to %s property", property);
        return nullptr;
    }
    return array;
}

// A whole list as a new array of its objects, or its entry at the index.
template <typename T>
void Property_ReadList(RValue* value, int32_t index, const std::vector<T*>& items) {
    const int32_t count = int32_t(items.size());
    if (index == PROPERTY_NO_INDEX) {
        Value_MakeObjectArray(value, items.data(), count);
        return;
    }
    if (index < 0 || index >= count) {
        Error_Report("trying to access index %d from an array with %d elements", index, count);
        return;
    }
    Value_InitObject(value, items[index]);
}

// The objects of a list linked through next, from first.
template <typename T>
std::vector<T*> Property_ListItems(T* first) {
    std::vector<T*> items;
    for (T* item = first; item; item = item->next) items.push_back(item);
    return items;
}

// The class and type of a data member pointer.
template <typename T>
struct PropertyMember;
template <typename C, typename M>
struct PropertyMember<M C::*> {
    using Class = C;
    using Type = M;
};

template <auto Field>
auto& Property_Field(TVObjectBase* self) {
    return static_cast<typename PropertyMember<decltype(Field)>::Class*>(self)->*Field;
}

// Accessors of one field: a number read as a real, an int32 read as one, an owned text, and the
// writes of the Part's conversions ("real" stored as a float, "int32", "bool" as 1 or 0).
template <auto Field>
void Property_GetReal(TVObjectBase* self, RValue* value, int32_t index) {
    if (Property_NotIndexed(index)) Value_InitReal(value, double(Property_Field<Field>(self)));
}

template <auto Field>
void Property_GetInt32(TVObjectBase* self, RValue* value, int32_t index) {
    if (Property_NotIndexed(index)) Property_InitInt32(value, int32_t(Property_Field<Field>(self)));
}

template <auto Field>
void Property_GetText(TVObjectBase* self, RValue* value, int32_t index) {
    if (Property_NotIndexed(index)) Result_InitText(value, Property_Field<Field>(self) ? Property_Field<Field>(self) : "");
}

template <auto Field>
void Property_SetFloat(TVObjectBase* self, RValue* value, int32_t index) {
    if (Property_NotIndexed(index)) Property_Field<Field>(self) = Sequence_ToFloat(Value_ToReal(value));
}

template <auto Field>
void Property_SetInt32(TVObjectBase* self, RValue* value, int32_t index) {
    if (Property_NotIndexed(index)) Property_Field<Field>(self) = Value_ToInt32(value);
}

template <auto Field>
void Property_SetBool(TVObjectBase* self, RValue* value, int32_t index) {
    if (Property_NotIndexed(index)) Property_Field<Field>(self) = Value_ToBool(value) ? 1 : 0;
}

// The value's text form copied over the old text, which is freed.
inline void Property_ReplaceText(char*& text, const RValue* value) {
    char* copy = MemoryManager_StrDup(Value_GetArgString(value, 0));
    MemoryManager_Free(text);
    text = copy;
}

template <auto Field>
void Property_SetText(TVObjectBase* self, RValue* value, int32_t index) {
    if (Property_NotIndexed(index)) Property_ReplaceText(Property_Field<Field>(self), value);
}
