/*
 * Starts a script call inside a running frame: arguments the caller left out are filled with
 * undefined, the stack grows if needed, and VM_EnterCode writes the call record and switches the
 * frame to the callee. VM_PopScriptCall reverses that through VM_LeaveCode, which relies on the
 * record at the frame's base.
 */
#include "runtime/interpreter/ScriptCallCore.h"
#include "runtime/interpreter/ValueStack.h"

#include "runtime/code/Script.h"
#include "runtime/diagnostics/Console.h"

#include <algorithm>
#include <cstring>

uint8_t* VM_PushScriptCall(CScript* script, int32_t n, uint8_t* sp, VMExecFrame* frame, TVObjectBase* locals,
                           int32_t declared) {
    if (!script) {
        VM_Error(frame, "call to non-existent script\n");
        return sp;
    }
    CCode* code = script->code;
    if (!code || !code->bytecode) {
        sp -= sizeof(RValue);
        VM_StoreValue(sp, VM_Undefined());
        return sp;
    }
    if (VM_TraceScripts) g_DebugConsole->Output("script call = %s\n", script->name);
    if (n < 0) n = 0;
    const int32_t m = std::max(code->argumentCount, declared);
    const int32_t padding = m > n ? m - n : 0;
    // Room for the padded arguments and the record before anything moves.
    const uint32_t room = uint32_t(padding) * sizeof(RValue) + sizeof(VMCallRecord);
    if (uint64_t(sp - frame->stackBlock) < uint64_t(VM_STACK_MARGIN) + room) [[unlikely]] {
        // Growing can replace the stack block, so the arguments are remembered by their distance
        // from its end and found again afterwards.
        const int32_t argumentsAt = vm_call::DistanceFromEnd(frame, sp);
        sp = VM_EnsureStack(frame, sp, room);
        if (frame->stopped) return sp;
        sp = vm_call::AtDistance(frame, argumentsAt);
    }
    if (padding > 0) {
        // With n = 1 and m = 3 the argument moves two slots down and slots 1 and 2 become
        // undefined; the ranges can overlap, hence memmove.
        uint8_t* moved = sp - size_t(padding) * sizeof(RValue);
        std::memmove(moved, sp, size_t(n) * sizeof(RValue));
        for (int32_t i = n; i < m; ++i) VM_StoreValue(moved + size_t(i) * sizeof(RValue), VM_Undefined());
        sp = moved;
        n = m;
    }

    return VM_EnterCode(frame, code, n, sp, locals);
}

uint8_t* VM_PopScriptCall(uint8_t* /*sp*/, VMExecFrame* frame) { return VM_LeaveCode(frame); }
