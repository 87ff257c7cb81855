/*
 * Reads a named property by walking the prototype chain and asking the get-own hook at each step
 * until one yields a value that is not unset.
 */
#include "runtime/JSProperties.h"

#include "runtime/ObjectBase.h"
#include "runtime/Value.h"
#include "runtime/VariableNames.h"

namespace {

GetOwnPropertyHook FirstGetOwnHook(const TVObjectBase* object) {
    for (; object; object = object->prototype)
        if (object->getOwnProperty) return object->getOwnProperty;
    return JS_GetOwnProperty;
}

}  // namespace

void JS_GetOwnProperty(TVObjectBase* object, RValue* out, const char* name) {
    if (const RValue* member = object->FindMember(Variable_FindOrAdd(name)))
        *out = *member;
    else
        Value_InitUnset(out);
}

void JS_GetProperty(TVObjectBase* object, RValue* out, const char* name) {
    for (; object; object = object->prototype) {
        // The hook may come from a prototype, but it is called on the object now being searched.
        // The search for a hook restarts at each step, so a prototype can answer with a different
        // one.
        FirstGetOwnHook(object)(object, out, name);
        // A member that holds unset counts as absent, and the walk goes on.
        if (Value_Kind(out) != VALUE_UNSET) return;
    }
    Value_InitUnset(out);
}
