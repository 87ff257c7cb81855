#pragma once

#include "runtime/interpreter/VMFrame.h"

#include <cstdint>

class CCode;
class CScript;
struct RValue;
struct TVObjectBase;

// The bytecode interpreter: runs code objects whose code is bytecode of the data file.

// Script tracing (-trace, or "Trace" in options.ini): every run and script call is logged.
extern bool VM_TraceScripts;

// Branch instructions run, by every frame of the process.
extern uint32_t VM_BranchCount;

// Runs the code on self and other. result (may be null) receives the value left on top of the
// stack; locals is the locals object to run in, or null for a fresh one; the arguments are moved
// into the run and moved back at its end, so that the caller sees stores into them.
void VM_Execute(CCode* code, TVObjectBase* self, TVObjectBase* other, RValue* result, TVObjectBase* locals,
                int argc, RValue* args);

// Runs the frame until its code ends; returns the stack pointer.
uint8_t* VM_RunLoop(VMExecFrame* frame);
// The same loop under a debugger link: breakpoints, steps, pauses and polls of the link.
uint8_t* VM_RunLoopDebug(VMExecFrame* frame);

// Before each instruction and before anything that pushes many bytes at once: when fewer than
// `bytes` plus a margin of 1024 lie between sp and the block's start, the block grows (its items
// keep their places from its end). Returns sp in the grown block.
uint8_t* VM_EnsureStack(VMExecFrame* frame, uint8_t* sp, uint32_t bytes);

// Enters a script inside a running frame: its n arguments start at sp, and undefined ones follow
// up to the larger of the code's own count and declared. Returns the new stack pointer (the
// callee's call record).
uint8_t* VM_PushScriptCall(CScript* script, int32_t n, uint8_t* sp, VMExecFrame* frame, TVObjectBase* locals,
                           int32_t declared = 0);
// Leaves the running script for its caller; returns the slot that receives the call's result.
uint8_t* VM_PopScriptCall(uint8_t* sp, VMExecFrame* frame);

// Whether any interpreted function of any run has an active try record.
bool VM_AnyTryActive();

// The interpreter's fatal error: the text is shown and the process ends with exit status 255.
// While reports are suppressed the run stops quietly instead, its open calls left, and this
// returns: the caller leaves its instruction at once.
void VM_Error(VMExecFrame* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Makes the frame run the buffer's threaded form, building it for the buffer's code address when
// no buffer has; new code is checked first. False (after VM_Error) for code that cannot run.
bool VM_PrepareThreadedCode(VMExecFrame* frame, VMBuffer* buffer);

// A locals object of class "Locals" with room for count members and no outer scope, and its
// freeing by whoever made it.
TVObjectBase* VM_NewLocals(int32_t count);
void VM_FreeLocals(TVObjectBase* locals);

// Fills the error report's location while interpreted code runs.
void VM_InstallErrorLocation();
