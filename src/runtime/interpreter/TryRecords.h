#pragma once

#include "runtime/interpreter/VMFrame.h"

#include <cstdint>

struct TVObjectBase;
struct RValue;

// One try block of interpreted code, in the list that hangs from its function's call record,
// innermost first.
struct TryRecord {
    TryRecord* previous;
    TVObjectBase* self;   // of the frame when the block began
    TVObjectBase* other;
    int32_t argumentsEnd;  // where the hook's arguments ended, as a distance from the block's end
    int32_t catchTarget;   // code offset, -1 for none
    int32_t finallyTarget;
};

// The try builtins of interpreted code: @@try_hook@@(catch target, finally target) begins a block
// of the running function, @@try_unhook@@() ends its innermost one.
void VM_TryHook(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void VM_TryUnhook(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);

// Whether the block still takes an exception (a catch or a finally target is left).
inline bool VM_TryRecordActive(const TryRecord* record) {
    return record->catchTarget != -1 || record->finallyTarget != -1;
}

// Frees a record and all before it.
void VM_FreeTryRecords(TryRecord* records);

// Hands the thrown value to the innermost active try block of the frame's functions, leaving the
// calls above it: the run goes on at its catch (else its finally) target with the value on top of
// the stack and pending. False, every call of the frame left, when none of them has one.
bool VM_CatchInFrame(VMExecFrame* frame, const RValue& thrown, uint8_t** sp);
