/*
 * Runs the getter or setter method kept in an accessor pair object. Reads and writes share one
 * lookup, which yields a method only after checking the pair, its slot and the slot's value, so
 * malformed input ends as a missing accessor rather than a bad call. Both pass the object as self
 * and other to Method_Call and hand its status back.
 */
#include "runtime/objects/Accessor.h"

#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"

namespace {

enum AccessorSlot : uint32_t { kGetter, kSetter };

// The method in the pair's getter or setter slot, or null when the slot holds none.
CScriptRef* PairMethod(const RValue* accessor, AccessorSlot slot) {
    if (!Accessor_IsPair(accessor)) return nullptr;
    const TVObjectBase* pair = accessor->object;
    // With slotCount 1, asking for kSetter (1) stops here, so a shorter slot array is not read
    // past its end.
    if (!pair->slots || pair->slotCount <= slot) return nullptr;
    const RValue& method = pair->slots[slot];
    if (Value_Kind(&method) != VALUE_ACCESSOR || !method.object || !TVObjectBase::IsMethod(method.object))
        return nullptr;
    return static_cast<CScriptRef*>(method.object);
}

}  // namespace

bool Accessor_IsPair(const RValue* value) {
    return Value_Kind(value) == VALUE_OBJECT && value->object &&
           value->object->objectKind == OBJECT_KIND_ACCESSOR_PAIR;
}

bool Accessor_HasSetter(const RValue* pair) {
    const TVObjectBase* object = pair->object;
    if (!object->slots || object->slotCount <= kSetter) return false;
    const uint32_t kind = Value_Kind(&object->slots[kSetter]);
    return kind != VALUE_UNDEFINED && kind != VALUE_UNSET;
}

int Accessor_Get(TVObjectBase* self, RValue* result, const RValue* accessor) {
    CScriptRef* getter = PairMethod(accessor, kGetter);
    // Cleared before the getter test, so a missing getter leaves undefined and status 0.
    Value_Free(result);
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    if (!getter) return 0;
    return Method_Call(self, self, result, getter, 0, nullptr);
}

int Accessor_Set(TVObjectBase* self, const RValue* value, const RValue* accessor) {
    CScriptRef* setter = PairMethod(accessor, kSetter);
    if (!setter) return 0;
    ScopedValue argument(value);
    // Takes the setter's result, which nothing reads.
    ScopedValue dropped;
    return Method_Call(self, self, dropped.get(), setter, 1, argument.get());
}
