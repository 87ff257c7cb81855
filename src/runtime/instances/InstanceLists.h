#pragma once

#include "runtime/instances/Instance.h"

#include <cstdint>

// Not destroyed, deactivated, or destroyed by rollback and not yet gone: everything that looks for
// instances skips the others.
inline bool Instance_IsLive(const CInstance* instance) { return (instance->instanceFlags & INSTANCE_FLAGS_NOT_LIVE) == 0; }

using InstanceVisitor = void (*)(CInstance* instance, void* context);

// What the runtime reads from the running game's rooms and objects, which are built above it: the
// room and object modules install their functions when they start. Until then there is no room and
// no object.
struct InstanceLists {
    // Visits the current room's active list in list order; nothing without a room.
    void (*visitRoomActive)(InstanceVisitor visit, void* context);
    // Visits the instances of the object and of its descendants in the order they joined; false
    // when no object has that index.
    bool (*visitObject)(int32_t objectIndex, InstanceVisitor visit, void* context);
    // Whether the instance's object has that index or descends from the object that has it.
    bool (*isOfObject)(const CInstance* instance, int32_t objectIndex);
    // Whether a room is running.
    bool (*hasRoom)() = [] { return false; };
    // The object's name; null when no object has that index.
    const char* (*objectName)(int32_t objectIndex) = [](int32_t) -> const char* { return nullptr; };
};

extern InstanceLists Instance_Lists;

// Instance keywords as targets.
inline constexpr int32_t INSTANCE_TARGET_SELF = -1;
inline constexpr int32_t INSTANCE_TARGET_OTHER = -2;
inline constexpr int32_t INSTANCE_TARGET_ALL = -3;
inline constexpr int32_t INSTANCE_TARGET_GLOBAL = -5;

// What a target names first: self or other for those keywords (whatever object they are), the
// first live instance of the room for all, the live instance of an id, or the first live instance
// of an object index. Null when it names none.
TVObjectBase* Instance_FindFirstOfObject(TVObjectBase* self, TVObjectBase* other, int32_t target);

// Told about each object of Instance_VisitTarget's walk; answers true to end the walk there.
using TargetVisitor = bool (*)(TVObjectBase* object, void* context);

// Walks what a target names, whatever the flags of what it meets: self, other or the global object
// for -1, -2 and -5; the room's active list for -3; the instance of an id; otherwise the object's
// instances with its descendants', then those of them waiting in the deferred object-change list,
// then those waiting in the activation list to be deactivated. Null self or other is not visited.
void Instance_VisitTarget(TVObjectBase* self, TVObjectBase* other, int32_t target, TargetVisitor visit, void* context);
// The first object of that walk; null when it meets none.
TVObjectBase* Instance_FirstOfTarget(TVObjectBase* self, TVObjectBase* other, int32_t target);
