#pragma once

#include "runtime/objects/ObjectBase.h"

#include <cstdint>

struct RValue;

// Element index of an accessor call that reads or writes the whole member.
inline constexpr int32_t PROPERTY_NO_INDEX = INT32_MIN;

// A native accessor: the getter fills value from self's state, the setter stores value into it;
// index is an element index or PROPERTY_NO_INDEX.
using PropertyAccessor = void (*)(TVObjectBase* self, RValue* value, int32_t index);

// Services that objects hand out but that the object-semantics and property modules above them
// implement, reached through this table so that the object base needs none of them. The table
// starts filled with the standard ones. While an entry is empty, objects get no hooks, no accessor
// members and no toString, and a member holding an accessor reads as its cell.
struct ObjectServices {
    // The standard property hooks of plain script objects.
    GetOwnPropertyHook getOwnProperty = nullptr;
    DeletePropertyHook deleteProperty = nullptr;
    DefineOwnPropertyHook defineOwnProperty = nullptr;
    // A native accessor object (kind 4) bound to owner.
    TVObjectBase* (*createProperty)(TVObjectBase* owner, PropertyAccessor getter, PropertyAccessor setter) = nullptr;
    // Reads a member cell that holds a native accessor: the getter's result in scratch storage that
    // lives until the frame ends.
    RValue* (*readProperty)(TVObjectBase* self, RValue* cell) = nullptr;
    // The native method behind "toString" of the shared Object prototype.
    TVObjectBase* (*createObjectToString)() = nullptr;
};

extern ObjectServices g_ObjectServices;
