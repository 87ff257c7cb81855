/*
 * Holds the current self and innermost frame that compiled functions save and restore, and readies
 * a script's result and function object.
 */
#include "runtime/code/CodeFrame.h"

#include "runtime/objects/Method.h"
#include "runtime/values/Value.h"

TVObjectBase* Code_CurrentSelf = nullptr;
StackTraceFrame* StackTrace_Head = nullptr;

TVObjectBase* Code_BeginScript(RValue* result, int32_t scriptId) {
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    return VM_GetScriptFunction(scriptId);
}
