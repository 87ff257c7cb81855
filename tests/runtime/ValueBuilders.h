#pragma once

#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/Value.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>

// Values of every kind for conversion tables. Only strings own something: ReleaseBuilt frees them
// and leaves the made-up payloads of other kinds alone.
inline RValue RawValue(uint32_t kind, int64_t payload) {
    RValue value;
    value.v64 = payload;
    value.flags = 0;
    value.kind = kind;
    return value;
}

inline RValue RealValue(double real) {
    RValue value;
    Value_InitReal(&value, real);
    return value;
}

inline RValue UndefinedValue() { return RawValue(VALUE_UNDEFINED, 0); }

inline RValue BoolValue(bool truth) {
    RValue value;
    Value_InitBool(&value, truth);
    return value;
}

inline RValue Int32Value(int32_t number, uint32_t kind = VALUE_INT32) {
    // The upper half stays clear: only the low 32 bits belong to an int32 payload.
    return RawValue(kind, static_cast<int64_t>(static_cast<uint32_t>(number)));
}

inline RValue StringValue(const char* text) {
    RValue value;
    value.flags = 0;
    Value_InitString(&value, text);
    return value;
}

inline void ReleaseBuilt(RValue* value) {
    if (Value_Kind(value) == VALUE_STRING) Value_Free(value);
}

inline RValue ObjectValue(TVObjectBase* object) { return RawValue(VALUE_OBJECT, reinterpret_cast<int64_t>(object)); }

inline RValue ArrayValue(RefDynamicArrayOfRValue* array) {
    return RawValue(VALUE_ARRAY, reinterpret_cast<int64_t>(array));
}

// Gives the array items from the memory manager, as it frees them; the array takes over the values
// (strings included). Arrays that the values hold must outlive it.
inline void FillArray(RefDynamicArrayOfRValue* array, std::span<const RValue> values) {
    array->length = static_cast<int32_t>(values.size());
    array->items = static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue) * values.size(), __FILE__, __LINE__, false));
    // An empty span may have no data at all, and memcpy must not be handed a null pointer.
    if (!values.empty()) std::memcpy(static_cast<void*>(array->items), values.data(), sizeof(RValue) * values.size());
}
inline void FillArray(RefDynamicArrayOfRValue* array, std::initializer_list<RValue> values) {
    FillArray(array, std::span<const RValue>(values.begin(), values.size()));
}
