#pragma once

#include "runtime/Value.h"

#include <cstdint>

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
