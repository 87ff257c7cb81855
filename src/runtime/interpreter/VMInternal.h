#pragma once

#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/VMFrame.h"

#include <cstdint>

// Shared by the interpreter's own files.

// Stops the process at once when the record's guard was overwritten: the value stack is damaged.
void VM_CheckGuard(const VMCallRecord& record);

// The handler of every opcode byte by its low 5 bits.
extern const VMHandler OpcodeTable[32];

// Every this many branches the window's messages are handled (at the branch after a count whose low
// bits are all set), so that a long loop keeps the window alive.
inline constexpr uint32_t VM_PUMP_EVERY = 0xfff;
// Whether the next branch only counts, handling no messages.
inline bool VM_BranchNeedsNoPump() { return (VM_BranchCount & VM_PUMP_EVERY) != VM_PUMP_EVERY; }

// Slots of OpcodeTable that the threaded form's choice of handlers names.
enum OpcodeSlot : uint32_t { SLOT_MUL = 8, SLOT_DIV = 9, SLOT_ADD = 12, SLOT_SUB = 13, SLOT_SET = 21 };

// The pairs of item types (type 1, type 2) that operators and comparisons have handlers fixed to,
// chosen when the threaded form is built: a variable with a variable, an int32 or a double.
inline constexpr uint32_t VM_TYPE_PAIRS[5][2] = {{TYPE_VARIABLE, TYPE_VARIABLE},
                                                 {TYPE_INT32, TYPE_VARIABLE},
                                                 {TYPE_VARIABLE, TYPE_INT32},
                                                 {TYPE_DOUBLE, TYPE_VARIABLE},
                                                 {TYPE_VARIABLE, TYPE_DOUBLE}};

// The index in VM_TYPE_PAIRS of the instruction's types, or -1.
inline int32_t VM_TypePairIndex(uint32_t word) {
    for (int32_t i = 0; i < 5; ++i) {
        if (Bytecode_Type1(word) == VM_TYPE_PAIRS[i][0] && Bytecode_Type2(word) == VM_TYPE_PAIRS[i][1]) return i;
    }
    return -1;
}

// The handler of an add, sub, mul or div, or of a numeric comparison, fixed to its item types; null
// where only the general handler fits.
VMHandler VM_TypedArithmeticHandler(uint32_t word);
VMHandler VM_TypedComparisonHandler(uint32_t word);
