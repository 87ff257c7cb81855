/*
 * Reads a property through its getter: slot 0 of an accessor pair holds a method, which is called
 * on self with no arguments.
 */
#include "runtime/Accessor.h"

#include "runtime/Method.h"
#include "runtime/ObjectBase.h"
#include "runtime/ScriptRef.h"
#include "runtime/Value.h"

bool Accessor_IsPair(const RValue* value) {
    return Value_Kind(value) == VALUE_OBJECT && value->object &&
           value->object->objectKind == OBJECT_KIND_ACCESSOR_PAIR;
}

int Accessor_Get(TVObjectBase* self, RValue* result, const RValue* accessor) {
    // The result becomes undefined before the checks, so each early return leaves a valid value
    // behind.
    Value_Free(result);
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    if (!Accessor_IsPair(accessor)) return 0;
    const TVObjectBase* pair = accessor->object;
    if (!pair->slots || pair->slotCount < 1) return 0;
    const RValue& getter = pair->slots[0];
    if (Value_Kind(&getter) != VALUE_ACCESSOR || !getter.object || getter.object->objectKind != OBJECT_KIND_METHOD)
        return 0;
    return Method_Call(self, self, result, static_cast<CScriptRef*>(getter.object), 0, nullptr);
}
