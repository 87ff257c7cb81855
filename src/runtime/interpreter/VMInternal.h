#pragma once

#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/VMFrame.h"
#include "runtime/values/MathEpsilon.h"

#include <cmath>
#include <cstdint>

// Shared by the interpreter's own files.

// Stops the process at once when the record's guard was overwritten: the value stack is damaged.
void VM_CheckGuard(const VMCallRecord& record);

// Frees the locals object of a call that returns. Only the frame ran code over it, so the frame
// forgetting the cells it remembered of it is enough: the cells of the caller's locals, which
// freeing any locals object would make every frame look up again, stay remembered.
void VM_FreeCallLocals(VMExecFrame* frame, TVObjectBase* locals);

// Makes the frame run the buffer's threaded arrays, which are ready (see VMBuffer_Ready).
inline void VM_UseThreadedCode(VMExecFrame* frame, const VMBuffer* buffer) {
    frame->handlers = buffer->handlers;
    frame->starts = buffer->starts;
    frame->steps = buffer->steps;
    frame->operands = buffer->operands;
    frame->offsetMap = buffer->offsetMap;
}

// Whether a run may start at pc in the buffer's ready threaded form: at an instruction or its end.
inline bool VM_StartsInstruction(const VMBuffer* buffer, int32_t pc) {
    return pc >= 0 && pc <= buffer->size && pc % 4 == 0 && buffer->offsetMap[pc / 4] >= 0;
}

// The handler of every opcode byte by its low 5 bits.
extern const VMHandler OpcodeTable[32];

// Every this many branches the window's messages are handled (at the branch after a count whose low
// bits are all set), so that a long loop keeps the window alive.
inline constexpr uint32_t VM_PUMP_EVERY = 0xfff;
// Whether the next branch after that many only counts, handling no messages.
inline bool VM_BranchNeedsNoPump(uint32_t count) { return (count & VM_PUMP_EVERY) != VM_PUMP_EVERY; }

// Slots of OpcodeTable that the threaded form's choice of steps names.
enum OpcodeSlot : uint32_t { SLOT_MUL = 8, SLOT_DIV = 9, SLOT_ADD = 12, SLOT_SUB = 13, SLOT_SET = 21 };

// What the threaded loop runs in place for an instruction, decided when the threaded form is built;
// the loop still hands the instruction to its handler wherever the handler would do more.
enum VMStep : uint8_t {
    STEP_HANDLER,     // the handler
    STEP_END,         // past the last instruction
    STEP_PUSH_LOCAL,  // push.v of a whole local
    STEP_POP_LOCAL,   // pop.v.v into a whole local
    STEP_PUSH_SHORT,  // the integer in the word
    STEP_PUSH_INT32,  // the integer operand
    STEP_B,
    STEP_BT,
    STEP_BF,
    STEP_ARITHMETIC,  // add, sub, mul or div of reals, one a variable, as the operators' fast path
    STEP_COMPARE,     // a numeric comparison (kinds 1-6) of finite reals, as DoSet's fast path
    STEP_INT_TO_VALUE,  // conv.i.v: the int32 as a real value
    // Runs of instructions taken as one where their fast paths hold, else the first alone:
    STEP_ARITHMETIC_BY_INTEGER,          // an integer pushed, then an operator on it and a variable
    STEP_COMPARE_TO_INTEGER_AND_BRANCH,  // an integer pushed, then compared to a variable, then bt or bf
    STEP_STORE_AND_PUSH_LOCAL,           // a whole local stored and pushed straight back
    STEP_LOCAL_BY_INTEGER,               // a whole local pushed, then an arithmetic-by-integer run
    STEP_ARITHMETIC_AND_STORE,           // an operator, then its result stored into a whole local
    STEP_PUSH_INTEGER_AS_VALUE,          // an integer pushed, then made a real value
    STEP_PUSH_ARGUMENT,  // push.v of a whole argument0 to argument15, the slot its operand
    // Runs that read their operands from whole locals and the integers pushed, and store into or
    // branch on the result without going through the stack:
    STEP_LOCAL_BY_INTEGER_TO_LOCAL,       // local op integer, stored into a local
    STEP_LOCAL_BY_TWO_INTEGERS_TO_LOCAL,  // (local op integer) op integer, stored into a local
    STEP_LOCAL_TO_INTEGER_AND_BRANCH,     // local compared to an integer, then bt or bf
    STEP_LOCAL_BY_LOCAL_TO_LOCAL,         // local op local, stored into a local
    STEP_LOCAL_BY_LOCAL_BY_INTEGER_TO_LOCAL,  // local op (local op integer), stored into a local
    STEP_ARITHMETIC_BY_INTEGER_AND_STORE,  // an arithmetic-by-integer run, its result stored into a local
    STEP_COUNT_AND_BRANCH,  // a local-by-integer-to-local run, then that local compared to an integer, bt or bf
    STEP_ARGUMENT_BY_ARGUMENT,  // two whole arguments pushed, then an operator on them
    STEP_ARGUMENT_BY_ARGUMENT_RETURNED,  // an argument-by-argument run, then ret.v
    STEP_VALUE_BY_LOCAL_TO_LOCAL,  // the value on the stack op a local pushed, stored into a local
    STEP_CALL_SCRIPT,  // call.i of a script by id, with fewer than 1 << VM_CALL_COUNT_BITS arguments
    STEP_RETURN,       // ret.v
    STEP_COUNT,
};
// The operand of STEP_CALL_SCRIPT: the script's index above the argument count.
inline constexpr uint32_t VM_CALL_COUNT_BITS = 12;
inline constexpr uint32_t VM_NUMBERED_ARGUMENTS = 16;

// A comparison kind (1 less, 2 less or equal, 3 equal, 4 not equal, 5 greater or equal, 6 greater;
// any other holds nowhere) applied to the difference of two numbers, with the comparison epsilon.
inline bool VM_Holds(int kind, double difference) {
    const double epsilon = Math_GetEpsilon();
    switch (kind) {
    case 1: return difference < -epsilon;
    case 2: return difference <= epsilon;
    case 3: return difference >= -epsilon && difference <= epsilon;
    case 4: return difference < -epsilon || difference > epsilon;
    case 5: return difference >= -epsilon;
    case 6: return difference > epsilon;
    default: return false;
    }
}

// The kind of a numeric comparison word applied to the difference of two numbers, as VM_Holds
// decides it but without a branch on the kind: the difference lies below the epsilon's band, above
// it or within it (the epsilon lies between 0 and 1), or is NaN, where no kind holds.
inline bool VM_HoldsForDifference(uint32_t word, double difference) {
    // Four bits a kind (1 to 6, the rest none): bit 0 within, bit 1 above, bit 2 below.
    constexpr uint64_t kHoldsWhere = 0x2361540;
    const double epsilon = Math_GetEpsilon();
    const uint32_t where = uint32_t(std::fabs(difference) <= epsilon) | uint32_t(difference > epsilon) << 1 |
                           uint32_t(difference < -epsilon) << 2;
    return (kHoldsWhere >> (((word >> 8) & 0xf) * 4)) & where;
}

// The kind of a numeric comparison word applied to two finite reals.
inline bool VM_HoldsBetweenNumbers(uint32_t word, double left, double right) {
    return VM_HoldsForDifference(word, left - right);
}

// The kind applied to a real and an int32 as the general path compares them, whatever the real:
// their plain difference, infinite for an infinite real and NaN for a NaN.
inline bool VM_HoldsAgainstInteger(uint32_t word, double left, int32_t right) {
    return VM_HoldsForDifference(word, left - right);
}
