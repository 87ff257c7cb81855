#pragma once

#include "runtime/interpreter/Bytecode.h"
#include "runtime/values/Value.h"

// Values on the value stack, which lie back to back whatever their size and so are read and
// written by copy.

inline RValue VM_LoadValue(const uint8_t* at) { return Bytecode_Load<RValue>(at); }
inline void VM_StoreValue(uint8_t* at, const RValue& value) { Bytecode_Store(at, value); }

// A value as two 8-byte halves, read and written in the widths a step writes a real in: a read of
// the whole width would wait for those narrower writes to reach the cache. Each half is kept in a
// register of its own, so that the compiler does not merge the two reads again.
struct VMValueHalves {
    uint64_t low, high;
};
inline VMValueHalves VM_LoadHalves(const uint8_t* at) {
    static_assert(sizeof(RValue) == 2 * sizeof(uint64_t));
    VMValueHalves value{Bytecode_Load<uint64_t>(at), Bytecode_Load<uint64_t>(at + 8)};
    asm("" : "+r"(value.low), "+r"(value.high));
    return value;
}
inline void VM_StoreHalves(uint8_t* at, VMValueHalves value) {
    Bytecode_Store(at, value.low);
    Bytecode_Store(at + 8, value.high);
}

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
