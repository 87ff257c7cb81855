/*
 * Keeps the try blocks of interpreted code in a linked list whose head sits in the call record at
 * the frame's base. The hook pushes a block with its targets and the current self and other; the
 * unhook pops it and puts that pair back. VM_CatchInFrame tests the current call's head block,
 * leaves calls one at a time until a block is active, then moves the frame to its target. A block
 * that catches stays linked until it is unhooked or the list is freed.
 */
#include "runtime/interpreter/TryRecords.h"

#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/StackItems.h"
#include "runtime/interpreter/VMInternal.h"

#include "runtime/code/ArgumentFrame.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/memory/MemoryManager.h"

namespace {

constexpr int32_t kHookArguments = 2;

// The running function's call record, where its try blocks hang.
VMCallRecord CurrentRecord(const VMExecFrame* frame) {
    // The record is loaded by value, so a change reaches the stack only when the whole record is
    // stored back, as SetTryRecords does.
    const VMCallRecord record = Bytecode_Load<VMCallRecord>(frame->base);
    VM_CheckGuard(record);
    return record;
}

void SetTryRecords(VMExecFrame* frame, TryRecord* records) {
    VMCallRecord record = CurrentRecord(frame);
    record.tryRecord = records;
    Bytecode_Store(frame->base, record);
}

}  // namespace

void VM_TryHook(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    VMExecFrame* frame = VM_CurrentFrame;
    if (!frame || argc < kHookArguments) return;
    auto* record = static_cast<TryRecord*>(MemoryManager_Alloc(sizeof(TryRecord), __FILE__, __LINE__, true));
    record->previous = CurrentRecord(frame).tryRecord;
    record->self = frame->self;
    record->other = frame->other;
    const auto* argumentsEnd = reinterpret_cast<const uint8_t*>(args + kHookArguments);
    // Kept as a distance so that no raw stack address is held. With a 4096-byte block and
    // arguments ending at offset 4000 this is 96, and VM_CatchInFrame puts a 16-byte value at 4096
    // - 96 - 16 = 3984.
    record->argumentsEnd = int32_t(frame->stackBlock + frame->blockSize - argumentsEnd);
    record->catchTarget = Value_GetArgInt32(args, 0);
    record->finallyTarget = Value_GetArgInt32(args, 1);
    SetTryRecords(frame, record);
}

void VM_TryUnhook(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    VMExecFrame* frame = VM_CurrentFrame;
    if (!frame) return;
    TryRecord* record = CurrentRecord(frame).tryRecord;
    if (!record) return;
    frame->self = record->self;
    frame->other = record->other;
    // The list must stop naming the record before its memory goes.
    SetTryRecords(frame, record->previous);
    MemoryManager_Free(record);
}

void VM_FreeTryRecords(TryRecord* records) {
    while (records) {
        TryRecord* previous = records->previous;
        MemoryManager_Free(records);
        records = previous;
    }
}

bool VM_CatchInFrame(VMExecFrame* frame, const RValue& thrown, uint8_t** sp) {
    for (;;) {
        TryRecord* record = CurrentRecord(frame).tryRecord;
        if (record && VM_TryRecordActive(record)) {
            // A block takes one exception in its catch and one in its finally: an exception
            // raised there goes to the next block out.
            int32_t target;
            if (record->catchTarget != -1) {
                target = record->catchTarget;
                record->catchTarget = -1;
            } else {
                target = record->finallyTarget;
                record->finallyTarget = -1;
            }
            // The range tests come first because they guard the map index: target 8 reads
            // offsetMap[2]. A target equal to codeSize passes them, so the map needs an entry for
            // the end too.
            if (target < 0 || target > frame->codeSize || target % 4 != 0 || frame->offsetMap[target / 4] < 0) {
                VM_Error(frame, "Try block of %s leads to %d, which is no instruction", frame->name ? frame->name : "",
                         target);
                *sp = frame->base;
                return true;
            }
            frame->self = record->self;
            frame->other = record->other;
            Code_CurrentSelf = frame->self;
            VM_Arguments = {frame->argumentCount, frame->arguments};
            uint8_t* slot = frame->stackBlock + frame->blockSize - record->argumentsEnd - sizeof(RValue);
            RValue copy;
            Value_InitCopy(&copy, &thrown);
            VM_StoreValue(slot, copy);
            Exception_SetPending(&thrown);
            frame->pc = target;
            *sp = slot;
            return true;
        }
        // At depth 0 no script call is left to leave and this function's own block was just
        // tested; a throw at depth 2 can test three calls.
        if (frame->callDepth == 0) return false;
        VM_PopScriptCall(frame->base, frame);
    }
}
