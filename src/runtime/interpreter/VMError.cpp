/*
 * Ends a run on an interpreter error, guards the call records, makes and frees locals objects, and
 * tells error reports where the running code stands. With errors suppressed, a failing run is only
 * wound down and control returns to whoever reported the error; otherwise the message is shown and
 * the process exits. Locals must drop out of the cell caches before their memory goes.
 */
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/SourceLines.h"
#include "runtime/interpreter/VMInternal.h"

#include "runtime/code/Code.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/Error.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/diagnostics/ErrorServices.h"
#include "runtime/diagnostics/ProcessEnd.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GCCollect.h"
#include "runtime/objects/ObjectBase.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void VM_Error(VMExecFrame* frame, const char* format, ...) {
    Error_Happened = true;
    if (Error_Suppress) {
        // The run ends where it stands; its open calls give back what they hold.
        while (frame->callDepth > 0) VM_PopScriptCall(frame->base, frame);
        // Both run loops return once pc reaches codeSize, and with callDepth at 0 the run then
        // ends; stopped keeps VM_Execute from reading a result.
        frame->pc = frame->codeSize;
        frame->stopped = true;
        return;
    }
    char text[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 1023 characters and the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Error_Show(text, true, true);
    Runner_ExitProcess(-1);
}

void VM_CheckGuard(const VMCallRecord& record) {
    if (record.guard == VM_CALL_GUARD) [[likely]]
        return;
    g_ReleaseConsole->Output("The interpreter's value stack is damaged: a call record's guard reads %08x\n",
                             record.guard);
    Runner_ExitProcess(-1);
}

// Clamped before the cast: -1 would otherwise ask for 4294967295 cells.
TVObjectBase* VM_NewLocals(int32_t count) { return TVObjectBase::CreateLocals(uint32_t(count > 0 ? count : 0)); }

void VM_FreeLocals(TVObjectBase* locals) {
    if (!locals) return;
    // A changed epoch makes run loops drop their slot cells at the next reload.
    ++Object_MemberCellEpoch;
    GC_ForgetObject(locals);
    GC_FreeObject(locals, false);
}

// Clears only this frame's remembered cells, leaving the epoch and so other frames' slots valid.
void VM_FreeCallLocals(VMExecFrame* frame, TVObjectBase* locals) {
    if (!locals) return;
    for (VMLocalCell& remembered : frame->localCells) {
        if (remembered.locals == locals) remembered = {};
    }
    if (frame->slotLocals == locals) frame->slotLocals = nullptr;
    GC_ForgetObject(locals);
    GC_FreeObject(locals, false);
}

namespace {

// The running function, and with debug information the source line of the instruction that runs:
// its number, the name a "#line" directive gave it (else the function's) and its text.
bool FillLocation(InterpretedLocation* location) {
    // Static because location keeps its c_str() after the return; the next call overwrites it.
    static std::string s_sourceName;
    const VMExecFrame* frame = VM_CurrentFrame;
    if (!frame) return false;
    location->functionName = frame->name ? frame->name : "";
    location->hasDebugInfo = frame->lineTable != nullptr;
    if (!location->hasDebugInfo) return true;
    // Looks up current, since pc already points past the running instruction.
    const std::optional<DebugEntry> entry = Debug_FindEntry(frame->lineTable, frame->current);
    s_sourceName = location->functionName;
    location->line = Debug_GetLine(entry, frame->source, &s_sourceName);
    location->sourceName = s_sourceName.c_str();
    location->sourceLine = Debug_GetSourceLineText(entry, frame->source);
    return true;
}

}  // namespace

void VM_InstallErrorLocation() { g_ErrorServices.interpretedLocation = FillLocation; }
