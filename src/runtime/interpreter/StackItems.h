#pragma once

#include "runtime/interpreter/Bytecode.h"
#include "runtime/values/Value.h"

// Values on the value stack, which lie back to back whatever their size and so are read and
// written by copy.

inline RValue VM_LoadValue(const uint8_t* at) { return Bytecode_Load<RValue>(at); }
inline void VM_StoreValue(uint8_t* at, const RValue& value) { Bytecode_Store(at, value); }

inline RValue VM_Undefined() {
    RValue value;
    value.v64 = 0;
    value.flags = 0;
    value.kind = VALUE_UNDEFINED;
    return value;
}

inline RValue VM_Real(double real) {
    RValue value;
    value.real = real;
    value.flags = 0;
    value.kind = VALUE_REAL;
    return value;
}

// Releases the value held at that place of the stack.
inline void VM_ReleaseValue(uint8_t* at) {
    RValue value = VM_LoadValue(at);
    Value_Free(&value);
}
