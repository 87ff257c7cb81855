/*
 * Sets up method objects, gives them their shared prototype and decides which values count as
 * callable. The constructor registers each method with the collector and links it to the prototype
 * from CScriptRef_GetPrototype, which builds it on the first call and returns the stored one
 * afterwards.
 */
#include "runtime/objects/ScriptRef.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/values/Conversions.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ObjectServices.h"
#include "runtime/code/Script.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/ValueText.h"

namespace {
// The toString of methods: "function" and the method's name.
void MethodToString(RValue& result, TVObjectBase* self, TVObjectBase* /*other*/, int /*argc*/, RValue* /*args*/) {
    OwnedTextOutput owned;
    if (self && TVObjectBase::IsMethod(self)) Method_ToString(&owned.text, self);
    // A null start, as when self is null or not a method and nothing was written, gives an empty
    // string.
    Value_SetString(&result, owned.text.start ? owned.text.start : "");
}
}  // namespace

TVObjectBase* CScriptRef_GetPrototype() {
    if (g_SharedPrototypes.method) return g_SharedPrototypes.method;
    // Published before its toString is made, since that method takes it as its own prototype.
    TVObjectBase* prototype = SharedPrototype_Create("[[Method]]");
    prototype->getOwnProperty = g_ObjectServices.getOwnProperty;
    g_SharedPrototypes.method = prototype;
    prototype->AddObject("toString", Method_CreateNative(MethodToString, 0, false), PROPERTY_METHOD_FLAGS);
    return prototype;
}

CScriptRef::CScriptRef(uint32_t count, int32_t defaultKind) : TVObjectBase(count, defaultKind) {
    objectKind = OBJECT_KIND_METHOD;
    // Both values get a valid kind before the object is registered with the collector.
    Value_InitUnset(&companion);
    Value_InitUnset(&boundSelf);
    GC_RegisterObject(this);
    prototype = CScriptRef_GetPrototype();
    GC_WriteBarrier(this, prototype);
}

void CScriptRef::Free(bool keepSmallMap) {
    // PreFree runs on this route only; ThreadFree goes straight to FreeAndDelete with its deferred
    // list.
    PreFree();
    FreeAndDelete(keepSmallMap, nullptr);
}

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
        // Ids from 0 up to the builtin count were accepted above. Past them an id must reach
        // CALLABLE_SCRIPT_BASE and name an existing script: base + 3 asks for script 3, while an
        // id between the two ranges is refused.
        return id >= CALLABLE_SCRIPT_BASE && Script_GetByIndex(id - CALLABLE_SCRIPT_BASE) != nullptr;
    }
    default:
        return false;
    }
}
