/*
 * Wraps a native function pointer in a new method object that scripts can call, test with
 * instanceof and, when asked for, use with new.
 */
#include "runtime/objects/NativeMethod.h"

#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Value.h"

namespace {

void ConstructPlainStruct(RValue* result, CScriptRef*, TVObjectBase*, int, RValue*) { Struct_Create(result); }

}  // namespace

CScriptRef* Method_CreateNative(BuiltinFunction function, int32_t length, bool constructible) {
    auto* method = new CScriptRef(0, VALUE_UNSET);
    method->className = "Function";
    // AddInt below stores nothing on an object that is not extensible, so the flag has to be set
    // before the length.
    method->flags |= OBJECT_FLAG_EXTENSIBLE;
    Object_SetStandardHooks(method);
    method->nativeFunction = function;
    method->hasInstance = Method_HasInstance;
    if (constructible) method->construct = ConstructPlainStruct;
    method->AddInt("length", length, 0);
    return method;
}
