#pragma once

#include "runtime/interpreter/VMBuffer.h"

#include <cstdint>

class CCode;
struct RValue;
struct TryRecord;
struct TVObjectBase;

// A member cell of a locals object, remembered by its id (see VM_LocalCell).
struct VMLocalCell {
    const TVObjectBase* locals;
    RValue* cell;
    int32_t id;
    uint32_t epoch;  // Object_MemberCellEpoch when it was remembered
};
inline constexpr uint32_t VM_LOCAL_CELLS = 16;

// The threaded form gives each of the first VM_SLOT_CELLS whole locals that its steps name a slot
// of the frame's cells, in the top bits of the step's operand beside the local's id; the others
// get VM_SLOT_CELLS, no slot.
inline constexpr uint32_t VM_SLOT_SHIFT = 27;
inline constexpr uint32_t VM_SLOT_CELLS = 31;

// The record of one run of the interpreter (VM_Execute), on the native stack. Nested runs (a
// builtin running interpreted code) link through inner and outer.
struct VMExecFrame {
    VMExecFrame* inner;
    VMExecFrame* outer;
    uint8_t* stackBlock;
    int32_t localsNotOwned;  // 1: the locals object was handed in or the code keeps none
    TVObjectBase* locals;
    TVObjectBase* self;
    TVObjectBase* other;
    CCode* code;
    RValue* arguments;  // the running function's first argument
    int32_t argumentCount;
    const uint8_t* codeBytes;
    uint8_t* base;  // the running function's call record; the stack is empty at it
    VMBuffer* buffer;
    const char* name;
    const VMBuffer* lineTable;  // the running code's debug table, or null
    const char* source;
    int32_t blockSize;
    int32_t pc;                // byte offset of the next instruction
    int32_t instructionIndex;  // of the next instruction's handler
    int32_t callDepth;         // script calls made inside this run that have not returned
    int32_t codeSize;
    int32_t current;  // byte offset of the instruction being run
    VMHandler* handlers;
    const int32_t* starts;  // of the instructions by index (see VMBuffer)
    const uint8_t* steps;
    const int32_t* operands;
    int32_t* offsetMap;
    bool stopped;  // a quiet error ended the run: the stack holds no result
    VMLocalCell localCells[VM_LOCAL_CELLS];  // by id modulo their count
    // The cells found for the slots of the running code's locals (null: not yet found), for that
    // locals object, threaded form and epoch; the threaded loop finds them again when any differs.
    // The last entry, of the locals given no slot, stays null, so that a look at a slot needs no
    // bound check.
    RValue* slotCells[VM_SLOT_CELLS + 1];
    uint32_t slotsFound;  // the slots past this one are all null
    const TVObjectBase* slotLocals;
    const int32_t* slotOperands;
    uint32_t slotEpoch;
};

// What the value stack holds directly below a function's arguments: the caller's state, once for
// the outermost function and once per script call inside the interpreter. Distances are from the
// block's end, so that the record stays valid when the block moves to grow.
struct VMCallRecord {
    uint32_t guard;
    int32_t callerPc;
    int32_t callerArgumentCount;
    int32_t callerBase;  // -1 for none
    int32_t callerLocalsNotOwned;
    int32_t callerArguments;
    TVObjectBase* callerSelf;
    TVObjectBase* callerOther;
    // Null in the outermost record. The caller's buffer, debug table, source and name are its code's.
    CCode* callerCode;
    TryRecord* tryRecord;  // the innermost try block of the function, or null
    TVObjectBase* callerLocals;
    TVObjectBase* savedPrototype;
    bool profiled;  // a profiler marker was begun for the call: its return ends it
};

// The innermost run of the interpreter; null outside it.
extern VMExecFrame* VM_CurrentFrame;
