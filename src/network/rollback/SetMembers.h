#pragma once

#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"

// Visits the members of an object that hold a value (an unset one is no member to a state or an
// input definition) in the member table's order, as visit(variable id, value). A null object or
// one without members visits nothing.
template <class Visit>
void Rollback_ForEachSetMember(TVObjectBase* object, Visit&& visit) {
    if (!object || !object->members) return;
    object->members->ForEach([&](TVObjectBase::MemberMap::Element& member) {
        if (member.value && Value_Kind(member.value) != VALUE_UNSET) visit(member.key, member.value);
    });
}
