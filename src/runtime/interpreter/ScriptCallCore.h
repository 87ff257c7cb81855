#pragma once

#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/StackItems.h"
#include "runtime/interpreter/TryRecords.h"
#include "runtime/interpreter/VMDebug.h"
#include "runtime/interpreter/VMInternal.h"

#include "debug/profiling/Profiler.h"
#include "runtime/code/ArgumentFrame.h"
#include "runtime/code/Code.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/ObjectBase.h"

#include <cstddef>

// Entering and leaving a script inside a running frame, inline for the threaded loop's call and
// return steps and shared with VM_PushScriptCall and VM_PopScriptCall.

namespace vm_call {

inline int32_t DistanceFromEnd(const VMExecFrame* frame, const void* at) {
    return int32_t(frame->stackBlock + frame->blockSize - static_cast<const uint8_t*>(at));
}

inline uint8_t* AtDistance(const VMExecFrame* frame, int32_t distance) { return frame->stackBlock + frame->blockSize - distance; }

inline void SwitchToCode(VMExecFrame* frame, CCode* code) {
    frame->code = code;
    frame->buffer = code->bytecode;
    frame->codeBytes = code->bytecode->bytes;
    frame->codeSize = code->bytecode->size;
    frame->name = code->name;
    frame->source = code->sourceText;
    frame->lineTable = code->debugCopy;
}

// Makes the frame run the buffer from its pc: with the threaded arrays it has when they are ready
// and the pc starts an instruction, else preparing them (which reports what is wrong).
inline void RunFromPc(VMExecFrame* frame, VMBuffer* buffer) {
    if (VMBuffer_Ready(buffer) && VM_StartsInstruction(buffer, frame->pc)) [[likely]]
        VM_UseThreadedCode(frame, buffer);
    else if (!VM_PrepareThreadedCode(frame, buffer))
        return;
    frame->instructionIndex = frame->offsetMap[frame->pc / 4];
}

}  // namespace vm_call

// Enters the code with its n arguments at sp, which are at least as many as it reads, under a
// call record written below them; the stack has room for the record. Runs the code in the locals
// given, or without any where it never reaches them, or in a new object, from its threaded form.
// Returns the record.
[[gnu::always_inline]] inline uint8_t* VM_EnterCode(VMExecFrame* frame, CCode* code, int32_t n, uint8_t* sp,
                                                    TVObjectBase* locals) {
    using namespace vm_call;
    // The record is written field by field where it lies: built on the machine stack and copied
    // there, its wide reads would wait on the narrow writes that had just built it. The frame's
    // fields are read first: a write through the record's bytes could be a write to them.
    uint8_t* base = sp - sizeof(VMCallRecord);
    TVObjectBase* const self = frame->self;
    // Only a constructor's return puts the prototype back.
    const bool constructs = (code->codeFlags & CODE_FLAG_CONSTRUCTOR) && self;
    const int32_t callerPc = frame->pc, callerArgumentCount = frame->argumentCount;
    const int32_t callerBase = frame->base ? DistanceFromEnd(frame, frame->base) : -1;
    const int32_t callerArguments = DistanceFromEnd(frame, frame->arguments);
    const int32_t callerLocalsNotOwned = frame->localsNotOwned;
    TVObjectBase* const other = frame->other;
    CCode* const callerCode = frame->code;
    TVObjectBase* const callerLocals = frame->locals;
    TVObjectBase* const savedPrototype = constructs ? self->prototype : nullptr;
    const bool profiled = ProfilerActive;
    auto put = [base](size_t offset, auto value) { Bytecode_Store(base + offset, value); };
    put(offsetof(VMCallRecord, guard), VM_CALL_GUARD);
    put(offsetof(VMCallRecord, callerPc), callerPc);
    put(offsetof(VMCallRecord, callerArgumentCount), callerArgumentCount);
    put(offsetof(VMCallRecord, callerBase), callerBase);
    put(offsetof(VMCallRecord, callerLocalsNotOwned), callerLocalsNotOwned);
    put(offsetof(VMCallRecord, callerArguments), callerArguments);
    put(offsetof(VMCallRecord, callerSelf), self);
    put(offsetof(VMCallRecord, callerOther), other);
    put(offsetof(VMCallRecord, callerCode), callerCode);
    put(offsetof(VMCallRecord, tryRecord), static_cast<TryRecord*>(nullptr));
    put(offsetof(VMCallRecord, callerLocals), callerLocals);
    put(offsetof(VMCallRecord, savedPrototype), savedPrototype);
    put(offsetof(VMCallRecord, profiled), profiled);

    SwitchToCode(frame, code);
    frame->pc = code->startOffset;
    frame->base = base;
    frame->arguments = reinterpret_cast<RValue*>(sp);
    frame->argumentCount = n;
    VM_Arguments = {n, reinterpret_cast<RValue*>(sp)};
    if (constructs) {
        self->prototype = code->GetFunctionObject();
        GC_WriteBarrier(self, self->prototype);
    }
    // Code whose threaded form shows that it never reaches its locals runs without an object for
    // them, unless a debugger could look into the call.
    if ((code->codeFlags & CODE_FLAG_NO_LOCALS) || (!locals && !code->bytecode->touchesLocals && !VM_DebugActive)) {
        frame->locals = nullptr;
        frame->localsNotOwned = 1;
    } else if (locals) {
        frame->locals = locals;
        frame->localsNotOwned = 1;
    } else {
        frame->locals = VM_NewLocals(code->localsCount);
        frame->localsNotOwned = 0;
    }
    ++frame->callDepth;
    if (profiled) [[unlikely]]
        Profiler_BeginMarker(PROFILER_CODE, uint32_t(code->index));
    Code_CurrentSelf = self;
    RunFromPc(frame, code->bytecode);
    return base;
}

// A field of the call record at base, read where it lies, in the width it was written in (see
// VM_PushScriptCall): a copy of the whole record would be read back in other widths than it was
// copied in, and wait for the copy to reach the cache.
#define VM_RECORD_FIELD(base, name) Bytecode_Load<decltype(VMCallRecord::name)>((base) + offsetof(VMCallRecord, name))

// Leaves the running script for its caller (see VM_PopScriptCall).
[[gnu::always_inline]] inline uint8_t* VM_LeaveCode(VMExecFrame* frame) {
    using namespace vm_call;
    const uint8_t* base = frame->base;
    if (VM_RECORD_FIELD(base, guard) != VM_CALL_GUARD) [[unlikely]]
        VM_CheckGuard(Bytecode_Load<VMCallRecord>(base));
    if (VM_RECORD_FIELD(base, profiled)) Profiler_EndMarker();
    --frame->callDepth;
    CCode* const caller = VM_RECORD_FIELD(base, callerCode);
    if (!caller) return frame->base + sizeof(VMCallRecord);

    const CCode* callee = frame->code;
    if ((callee->codeFlags & CODE_FLAG_CONSTRUCTOR) && frame->self)
        frame->self->prototype = VM_RECORD_FIELD(base, savedPrototype);
    // Read once: a write through the arguments' bytes could be a write to the frame's fields.
    uint8_t* const arguments = reinterpret_cast<uint8_t*>(frame->arguments);
    const int32_t count = frame->argumentCount;
    uint8_t* argumentsEnd = arguments + size_t(count) * sizeof(RValue);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* slot = arguments + size_t(i) * sizeof(RValue);
        VM_ReleaseValue(slot);
        VM_StoreValue(slot, VM_Undefined());
    }
    if (!frame->localsNotOwned) VM_FreeCallLocals(frame, frame->locals);
    if (TryRecord* records = VM_RECORD_FIELD(base, tryRecord)) VM_FreeTryRecords(records);

    frame->self = VM_RECORD_FIELD(base, callerSelf);
    frame->other = VM_RECORD_FIELD(base, callerOther);
    SwitchToCode(frame, caller);
    frame->pc = VM_RECORD_FIELD(base, callerPc);
    const int32_t callerBase = VM_RECORD_FIELD(base, callerBase);
    frame->base = callerBase < 0 ? nullptr : AtDistance(frame, callerBase);
    frame->locals = VM_RECORD_FIELD(base, callerLocals);
    frame->localsNotOwned = VM_RECORD_FIELD(base, callerLocalsNotOwned);
    frame->arguments = reinterpret_cast<RValue*>(AtDistance(frame, VM_RECORD_FIELD(base, callerArguments)));
    frame->argumentCount = VM_RECORD_FIELD(base, callerArgumentCount);
    // The caller's pc is the instruction after its call, which its threaded form has an index for.
    if (VMBuffer* buffer = caller->bytecode; VMBuffer_Ready(buffer)) [[likely]] {
        VM_UseThreadedCode(frame, buffer);
        frame->instructionIndex = buffer->offsetMap[frame->pc / 4];
    } else {
        RunFromPc(frame, buffer);
    }
    VM_Arguments = {frame->argumentCount, frame->arguments};
    Code_CurrentSelf = frame->self;
    return argumentsEnd - sizeof(RValue);
}

#undef VM_RECORD_FIELD
