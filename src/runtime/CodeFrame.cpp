/*
 * Defines the shared self and stack trace head, both null at the start.
 */
#include "runtime/CodeFrame.h"

#include "runtime/Method.h"
#include "runtime/Value.h"

TVObjectBase* Code_CurrentSelf = nullptr;
StackTraceFrame* StackTrace_Head = nullptr;

TVObjectBase* Code_BeginScript(RValue* result, int32_t scriptId) {
    // The old content is overwritten without being freed, so result must own nothing on entry.
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    return VM_GetScriptFunction(scriptId);
}
