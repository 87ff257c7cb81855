/*
 * Lets a value be called as a method only once it is known to hold a method object.
 */
#include "runtime/code/ValueCall.h"

#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"

int Value_CallMethod(TVObjectBase* self, TVObjectBase* other, RValue* result, const RValue* method, int argc,
                     RValue* args) {
    // The order matters: object is read only for the object kind, and tested for null before its
    // objectKind.
    if (Value_Kind(method) != VALUE_OBJECT || !method->object || method->object->objectKind != OBJECT_KIND_METHOD)
        return 1;
    return Method_Call(self, other, result, static_cast<CScriptRef*>(method->object), argc, args);
}

int Value_CallMethodOnSelf(TVObjectBase* self, RValue* result, const RValue* method, int argc, RValue* args) {
    return Value_CallMethod(self, self, result, method, argc, args);
}
