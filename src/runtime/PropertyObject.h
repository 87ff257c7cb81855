#pragma once

#include "runtime/ObjectServices.h"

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
