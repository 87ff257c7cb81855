/*
 * Looks up, writes, defines and deletes named properties along prototype chains. FirstHook picks
 * the hook an object uses, and the standard hooks work on the object's own member map. JS_Put ties
 * the parts together: it asks JS_CanPut, then calls a setter, hands over to the array or arguments
 * write, or defines a data property through the chain. Property flags travel in the flags word of
 * the value, so writers set them on a local copy before defining.
 */
#include "runtime/objects/JSProperties.h"

#include "runtime/objects/Accessor.h"
#include "runtime/code/Arguments.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/JSComparisons.h"
#include "runtime/objects/JSElements.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableNames.h"

namespace {

// The search begins at the object itself, so its own hook wins over an inherited one. Callers
// still invoke the hook with the starting object, not with the prototype that supplied it.
template <typename Hook>
Hook FirstHook(const TVObjectBase* object, Hook TVObjectBase::*hook, Hook standard) {
    for (; object; object = object->prototype)
        if (object->*hook) return object->*hook;
    return standard;
}

void GetOwnThroughChain(TVObjectBase* object, RValue* out, const char* name) {
    FirstHook(object, &TVObjectBase::getOwnProperty, &JS_GetOwnProperty)(object, out, name);
}

// Unset and undefined both stand for a property that is not there.
bool IsAbsent(const RValue* value) {
    const uint32_t kind = Value_Kind(value);
    return kind == VALUE_UNSET || kind == VALUE_UNDEFINED;
}

void StoreMember(TVObjectBase* object, const char* name, const RValue* value, uint32_t flags) {
    JS_StoreValue(object, object->GetOrAddMember(Variable_FindOrAdd(name)), value, flags);
}

int Reject(bool throwOnReject) { return throwOnReject ? JS_DEFINE_THROW : JS_DEFINE_REJECTED; }

}  // namespace

// The cell must hold a valid value, if only an unset one, because its content is released here.
void JS_StoreValue(TVObjectBase* owner, RValue* cell, const RValue* value, uint32_t flags) {
    // The reference is taken before the old payload goes, which may be the very value given.
    RValue copy;
    GC_PushOwner(owner);
    Value_InitCopy(&copy, value);
    GC_PopOwners(1);
    Value_Free(cell);
    *cell = copy;
    // The copy brought the flags of the value along; they are replaced last so that the given ones
    // count.
    cell->flags = flags;
}

// Overwrites out without releasing it, so out must not hold a reference on entry.
void JS_GetOwnProperty(TVObjectBase* object, RValue* out, const char* name) {
    if (const RValue* member = object->FindMember(Variable_FindOrAdd(name)))
        *out = *member;
    else
        Value_InitUnset(out);
}

void JS_GetProperty(TVObjectBase* object, RValue* out, const char* name) {
    // Each object on the way picks its own hook. A member holding undefined ends the search and
    // hides a prototype's member of the same name; a null object gives unset.
    for (; object; object = object->prototype) {
        GetOwnThroughChain(object, out, name);
        if (Value_Kind(out) != VALUE_UNSET) return;
    }
    Value_InitUnset(out);
}

// Asks for the object's own property only; the prototype chain serves to find the hook, not the
// value.
void TVObjectBase::GetPropertyByName(RValue* out, const char* name) { GetOwnThroughChain(this, out, name); }

int JS_GetWithAccessor(TVObjectBase* object, RValue* out, const char* name) {
    RValue found;
    JS_GetProperty(object, &found, name);
    if (!Accessor_IsPair(&found)) {
        Value_Assign(out, &found);
        return 0;
    }
    // Accessor_Get reads a pair without getter as undefined.
    return Accessor_Get(object, out, &found);
}

bool JS_HasProperty(TVObjectBase* object, const char* name) {
    RValue found;
    GetOwnThroughChain(object, &found, name);
    if (Value_Kind(&found) != VALUE_UNSET) return true;
    if (!object->prototype) return false;
    JS_GetProperty(object->prototype, &found, name);
    return Value_Kind(&found) != VALUE_UNSET;
}

bool JS_CanPut(TVObjectBase* object, const char* name) {
    RValue own;
    GetOwnThroughChain(object, &own, name);
    // An own member holding undefined is treated like a missing one, so the prototypes and then
    // extensibility decide.
    if (!IsAbsent(&own)) {
        if (Accessor_IsPair(&own)) return Accessor_HasSetter(&own);
        return (own.flags & PROPERTY_WRITABLE) != 0;
    }
    if (object->prototype) {
        RValue inherited;
        JS_GetProperty(object->prototype, &inherited, name);
        // A read-only data property on a prototype blocks the write, even though the object itself
        // has no such property.
        if (Value_Kind(&inherited) != VALUE_UNSET && !Accessor_IsPair(&inherited))
            return (inherited.flags & PROPERTY_WRITABLE) != 0;
    }
    return object->IsExtensible();
}

int JS_Put(TVObjectBase* object, const RValue* value, const char* name, bool throwOnReject) {
    if (!JS_CanPut(object, name)) {
        if (throwOnReject) Error_Report("NoMessage");
        // A refused write gives the same 0 as a completed one, so the status does not tell them
        // apart.
        return 0;
    }
    RValue own;
    GetOwnThroughChain(object, &own, name);
    if (IsAbsent(&own) || Accessor_IsPair(&own)) {
        RValue found;
        JS_GetProperty(object, &found, name);
        // The setter may belong to the object or to a prototype; in both cases it is called for
        // the object being written.
        if (Accessor_IsPair(&found)) return Accessor_Set(object, value, &found);
        RValue data = *value;
        // The caller's value is const, so the flags go on a local copy. The new own property then
        // hides an inherited one of the same name.
        data.flags = PROPERTY_DATA_FLAGS;
        JS_DefineThroughChain(object, name, &data, false);
        return 0;
    }
    if (JS_IsArrayObject(object)) {
        Array_Put(object, value, name);
    } else if (JS_IsArgumentsObject(object)) {
        Arguments_Put(object, value, name);
    } else {
        RValue data = *value;
        // Keeping the old flags changes the value alone. A property with flags 4 (writable, not
        // configurable) passes the standard define hook this way, where flags 7 would be rejected
        // for adding the configurable flag.
        data.flags = own.flags;
        JS_DefineThroughChain(object, name, &data, false);
    }
    return 0;
}

int JS_DefineOwnProperty(TVObjectBase* object, const char* name, RValue* value, bool throwOnReject) {
    RValue current;
    GetOwnThroughChain(object, &current, name);
    // A new property needs an extensible object and takes the flags of the value as they are.
    if (IsAbsent(&current)) {
        if (!object->IsExtensible()) return Reject(throwOnReject);
        StoreMember(object, name, value, value->flags);
        return JS_DEFINE_DONE;
    }
    // An unset value asks for no change, and neither does the same value with the same flags; both
    // succeed before the restrictions are looked at.
    if (Value_Kind(value) == VALUE_UNSET) return JS_DEFINE_DONE;
    if (JS_SameValue(&current, value) && current.flags == value->flags) return JS_DEFINE_DONE;

    const bool configurable = (current.flags & PROPERTY_CONFIGURABLE) != 0;
    // A property that is not configurable can gain neither the configurable nor the enumerable
    // flag.
    if (!configurable) {
        if (value->flags & PROPERTY_CONFIGURABLE) return Reject(throwOnReject);
        if ((value->flags & PROPERTY_ENUMERABLE) && !(current.flags & PROPERTY_ENUMERABLE))
            return Reject(throwOnReject);
    }
    uint32_t flags = value->flags;
    const bool currentAccessor = Accessor_IsPair(&current);
    const bool newAccessor = Accessor_IsPair(value);
    if (currentAccessor != newAccessor) {
        if (!configurable) return Reject(throwOnReject);
        // A switch between data and accessor keeps only these two flags of the old property and
        // ignores those of the value: 7 becomes 3, without the writable flag.
        flags = current.flags & (PROPERTY_CONFIGURABLE | PROPERTY_ENUMERABLE);
    } else if (currentAccessor) {
        Error_Report("these are both accessors i guess??");
    } else if (!configurable && !(current.flags & PROPERTY_WRITABLE)) {
        // A locked property still accepts the same value with fewer flags, for example 1 going to
        // 0.
        if ((value->flags & PROPERTY_WRITABLE) || !JS_SameValue(&current, value)) return Reject(throwOnReject);
    }
    StoreMember(object, name, value, flags);
    return JS_DEFINE_DONE;
}

void JS_Delete(TVObjectBase* object, RValue* out, const char* name, bool strict) {
    uint32_t index;
    if ((JS_IsArrayObject(object) || JS_IsArgumentsObject(object)) && JS_ParseIndexName(name, &index)) {
        // Index names do not reach the member map. Clearing leaves the length as it is, and an
        // index past the end answers false.
        Value_SetBool(out, JS_ClearElement(object, index));
        return;
    }
    RValue* member = object->FindMember(Variable_FindOrAdd(name));
    // Deleting what is not there succeeds, which includes a member that was deleted before.
    if (!member || Value_Kind(member) == VALUE_UNSET) {
        Value_SetBool(out, true);
        return;
    }
    if (!(member->flags & PROPERTY_CONFIGURABLE)) {
        if (strict) Error_Report("Trying to delete a non-configurable variable in a strict mode script.");
        Value_SetBool(out, false);
        return;
    }
    // The cell stays in the member map: its content is released and it is marked unset, which
    // lookups read as missing.
    Value_Free(member);
    Value_InitUnset(member);
    Value_SetBool(out, true);
}

// JS_Put and Array_Put define through here, so a hook on a prototype also governs plain writes to
// the objects below it.
int JS_DefineThroughChain(TVObjectBase* object, const char* name, RValue* value, bool throwOnReject) {
    return FirstHook(object, &TVObjectBase::defineOwnProperty, &JS_DefineOwnProperty)(object, name, value,
                                                                                     throwOnReject);
}

void JS_DeleteThroughChain(TVObjectBase* object, RValue* out, const char* name, bool strict) {
    // As with defining, the hook acts on the given object, so a prototype's own property is not
    // deleted through its heirs by the standard hook.
    FirstHook(object, &TVObjectBase::deleteProperty, &JS_Delete)(object, out, name, strict);
}
