#pragma once

#include "runtime/objects/ObjectServices.h"

#include <cstdint>

struct RValue;
struct TVObjectBase;

// Native accessor objects (kind 4, class "Property"): three slots holding the self they are bound
// to (unset when unbound), the getter and the setter (pointer values, null when missing). A member
// or element that holds one reads and writes through them.

TVObjectBase* Property_Create(TVObjectBase* owner, PropertyAccessor getter, PropertyAccessor setter);

// Whether the value holds a native accessor object.
bool Property_IsProperty(const RValue* value);

// The getter's result for the member cell that holds the property, read on self unless the property
// is bound: a value that stays valid until many more reads have been made, which is as long as a
// member lookup's caller keeps it. Without a self, or without a getter, the report is made and the
// result is undefined.
RValue* Property_Read(TVObjectBase* self, RValue* cell);

// Releases the results of earlier reads, at the game's end: the arrays among them go with its last
// collection, not with a read of the next game.
void Property_ReleaseReads();

// The getter's result for an element index (or PROPERTY_NO_INDEX) in result, released first. The
// getter runs on the bound self, else on self; a missing self or getter is reported and leaves the
// result undefined.
void Property_Get(TVObjectBase* property, TVObjectBase* self, RValue* result, int32_t index);
// Hands value to the setter for the index, on the self chosen as for the getter; a missing self or
// setter is reported.
void Property_Set(TVObjectBase* property, TVObjectBase* self, const RValue* value, int32_t index);
