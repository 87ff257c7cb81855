#pragma once

#include "runtime/interpreter/VMFrame.h"
#include "runtime/values/Value.h"

#include <cstdint>

// The variable reference: the 4-byte operand of push, pop and the fast local store.
inline constexpr uint32_t VARIABLE_ID_MASK = 0x07ffffffu;
// The element read returns a reference to the element slot.
inline constexpr uint32_t VARIABLE_AS_REFERENCE = 1u << 28;
// The scope is the instruction's low 16 bits; else it is popped as an int32.
inline constexpr uint32_t VARIABLE_SCOPE_IN_WORD = 1u << 29;
// 100000 is added to the scope: it names an instance id.
inline constexpr uint32_t VARIABLE_INSTANCE_SCOPE = 1u << 30;
// No array index is popped (unless, for push, together with the as-reference bit).
inline constexpr uint32_t VARIABLE_NO_INDEX = 1u << 31;

// One variable access as the stack and the reference describe it.
struct VariableAccess {
    int32_t id = -1;
    int32_t index = INT32_MIN;  // the whole value
    int32_t scope = 0;
    bool asReference = false;
    bool grow = false;
    RValue target = {};  // scope -9: the target; scope -10: the container
    RValue key = {};     // scope -10
};

// Pops what the access takes from the stack (index, scope, target, container and key) into
// access; returns the stack pointer past them, or null (after VM_Error) when they would pass the
// function's base. The target and key now belong to access.
uint8_t* VM_TakeAccess(uint32_t word, uint8_t* sp, const uint8_t* operand, bool push, VMExecFrame* frame,
                       VariableAccess* access);
void VM_ReleaseAccess(VariableAccess* access);

// The VM_Error of an instruction that takes more than the function's stack holds.
void VM_ReportUnderflow(VMExecFrame* frame);
// Whether bytes can be popped at sp without passing the function's base; VM_Error when not.
inline bool VM_CanPop(VMExecFrame* frame, const uint8_t* sp, uint64_t bytes) {
    if (uint64_t(frame->base - sp) >= bytes) [[likely]]
        return true;
    VM_ReportUnderflow(frame);
    return false;
}
// The stack size of an item of that type (0 for types without items): 8 for doubles, int64s and
// string pointers, 4 for floats, int32s and bools, 16 for values.
inline uint32_t VM_ItemSize(uint32_t type) {
    static constexpr uint8_t kSizes[16] = {8, 4, 4, 8, 4, 16, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return kSizes[type & 0xf];
}

// A typed stack item as a value: numbers as reals (int64 as int64), bools as bools, a string item's
// record taken over, a variable as it stands; false for types without items.
bool VM_TypedValue(uint32_t type, const uint8_t* at, RValue* value);

// push.v: the variable's value onto the stack.
uint8_t* VM_PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecFrame* frame);
// The swap form of pop (type 1 = 15).
uint8_t* VM_PopSwap(uint32_t word, uint8_t* sp, VMExecFrame* frame);
