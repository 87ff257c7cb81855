/*
 * Sets up and frees method objects, and tells whether a value can be called, either as such an
 * object or as the number of a builtin or script.
 */
#include "runtime/ScriptRef.h"

#include "runtime/BuiltinFunctionTable.h"
#include "runtime/Conversions.h"
#include "runtime/GarbageCollector.h"
#include "runtime/Script.h"
#include "runtime/SharedPrototypes.h"

CScriptRef::CScriptRef(uint32_t count, int32_t defaultKind) : TVObjectBase(count, defaultKind) {
    objectKind = OBJECT_KIND_METHOD;
    // Both values are set before the object is registered, so the collector cannot meet them
    // uninitialised.
    Value_InitUnset(&companion);
    Value_InitUnset(&boundSelf);
    GC_RegisterObject(this);
    prototype = g_SharedPrototypes.method;
    GC_WriteBarrier(this, prototype);
}

void CScriptRef::Free(bool keepSmallMap) {
    PreFree();
    FreeAndDelete(keepSmallMap, nullptr);
}

// Unlike Free, this skips PreFree and passes the caller's deferred list on.
void CScriptRef::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }

bool Value_IsMethodOrFunction(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_OBJECT:
        return value->object && value->object->objectKind == OBJECT_KIND_METHOD;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        const int32_t id = Value_ToInt32(value);
        if (id < 0) return false;
        if (id < Builtin_Count()) return true;
        // CALLABLE_SCRIPT_BASE + 7 asks for script 7. Ids between the builtins and that base, and
        // ids of empty slots, are not callable.
        return id >= CALLABLE_SCRIPT_BASE && Script_GetByIndex(id - CALLABLE_SCRIPT_BASE) != nullptr;
    }
    default:
        return false;
    }
}
