#pragma once

#include "core/instances/InstanceIterator.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/values/Value.h"

#include <cstdint>

// The keyword for no instance; also what a query answers when it finds none.
inline constexpr int32_t TARGET_NOONE = -4;

// The object as an instance; null for anything else (a struct, the global object, nothing).
inline CInstance* Target_AsInstance(TVObjectBase* object) {
    return object && TVObjectBase::IsInstance(object) ? static_cast<CInstance*>(object) : nullptr;
}

// Self (-1) and other (-2) become their instances' ids when they are instances; every other target
// stays as it is.
inline int32_t Target_Resolve(TVObjectBase* self, TVObjectBase* other, int32_t target) {
    const CInstance* named = target == INSTANCE_TARGET_SELF ? Target_AsInstance(self)
                             : target == INSTANCE_TARGET_OTHER ? Target_AsInstance(other)
                                                               : nullptr;
    return named ? named->id : target;
}

// A reference to the instance, or the real -4.
inline void Target_SetInstanceOrNoOne(RValue& result, const CInstance* instance) {
    if (instance)
        Value_SetInstanceRef(&result, instance->id);
    else
        Value_SetReal(&result, TARGET_NOONE);
}

// Every live instance that the target names, in the order the instance iterator walks.
template <class Visit>
void Target_ForEachInstance(TVObjectBase* self, TVObjectBase* other, int32_t target, Visit&& visit) {
    InstanceIterator iterator;
    iterator.Init(target, self, other);
    for (TVObjectBase* candidate; (candidate = iterator.Next()); iterator.Advance()) {
        CInstance* instance = Target_AsInstance(candidate);
        if (instance && Instance_IsLive(instance)) visit(instance);
    }
}
