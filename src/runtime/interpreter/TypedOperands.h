#pragma once

#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/VMFrame.h"
#include "runtime/values/Value.h"

#include <cstdint>

// The operands of the operator, comparison and conversion instructions: stack items of a declared
// type, a variable item resolved by the kind of its value.

// The effective types after resolution: the stack item types, and two that only comparisons know.
enum OperandType : uint32_t {
    OPERAND_DOUBLE = 0,
    OPERAND_FLOAT = 1,
    OPERAND_INT32 = 2,
    OPERAND_INT64 = 3,
    OPERAND_BOOL = 4,
    OPERAND_STRING = 6,
    OPERAND_POINTER = 16,  // a 64-bit identity
    OPERAND_UNDEFINED = 17,
    OPERAND_ARRAY = 18,  // an array value; only equality comparisons accept it
};

struct TypedOperand {
    uint32_t declared;  // the type in the instruction word
    uint32_t type;      // effective
    double real;        // double, float and bool
    int64_t integer;    // int32, int64, bool (0 or 1 as the item holds it), pointer payload
    const CountedString* string;
    RValue value;  // a variable's value, or a string item's record, released by VM_ReleaseOperand
};

// What a variable of each kind resolves to, and the message tail for the kinds refused.
enum class KindRule {
    Arithmetic,  // real and bool: double; int32, int64, string; others refused
    Compare,     // ref: int32; ptr and struct: pointer; array: array; undefined: undefined
};

// Reads the operand at `at` with its declared type; false (after VM_Error with the prefix and
// "illegal array use", "illegal pointer use", "undefined value" or "Malformed variable") for a
// variable kind the rule refuses.
bool VM_ReadOperand(VMExecFrame* frame, uint32_t declared, const uint8_t* at, KindRule rule, const char* prefix,
                    TypedOperand* operand);
void VM_ReleaseOperand(TypedOperand* operand);

// The operand's text, empty for a missing one.
const char* VM_OperandText(const TypedOperand& operand);

// The operand as a double when it is the commonest kind of number: a real value, a double item or
// an int32 item. The operators' and comparisons' fast paths take these; anything else goes the
// general way.
inline bool VM_QuickReal(uint32_t declared, const uint8_t* at, double* out) {
    switch (declared) {
    case 0:
        *out = Bytecode_Load<double>(at);
        return true;
    case 2:
        *out = Bytecode_Load<int32_t>(at);
        return true;
    case 5:
        if ((Bytecode_Load<uint32_t>(at + 12) & VALUE_KIND_MASK) != VALUE_REAL) return false;
        *out = Bytecode_Load<double>(at);
        return true;
    default:
        return false;
    }
}
