/*
 * Wraps a native function in a script method object that behaves as a "Function" with a length
 * member. A constructible method also gets a constructor that produces a plain struct.
 */
#include "runtime/NativeMethod.h"

#include "runtime/ObjectBase.h"
#include "runtime/ObjectServices.h"
#include "runtime/ScriptRef.h"
#include "runtime/SharedPrototypes.h"
#include "runtime/Value.h"

namespace {

void ConstructPlainStruct(RValue* result, CScriptRef*, TVObjectBase*, int, RValue*) {
    // The old value is released before its fields are overwritten. The object, flags and kind are
    // then all set before Struct_InitPlainObject receives the result.
    Value_Free(result);
    result->object = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    result->flags = 0;
    result->kind = VALUE_OBJECT;
    Struct_InitPlainObject(result);
}

}  // namespace

CScriptRef* Method_CreateNative(BuiltinFunction function, int32_t length, bool constructible) {
    auto* method = new CScriptRef(0, VALUE_UNSET);
    method->className = "Function";
    method->flags |= OBJECT_FLAG_EXTENSIBLE;
    // The hooks are copied now, so a later change to g_ObjectServices does not reach methods
    // already made.
    method->getOwnProperty = g_ObjectServices.getOwnProperty;
    method->deleteProperty = g_ObjectServices.deleteProperty;
    method->defineOwnProperty = g_ObjectServices.defineOwnProperty;
    method->nativeFunction = function;
    if (constructible) method->construct = ConstructPlainStruct;
    method->AddInt("length", length, 0);
    return method;
}
