#pragma once

#include "runtime/ObjectServices.h"
#include "runtime/Value.h"

#include <cstdint>

struct TVObjectBase;

// A native accessor stored where a value would be (a member or an array element): reads of that
// place call its getter and stores call its setter, each with the element index or
// PROPERTY_NO_INDEX. An object of kind 4, class "Property", with three slots: the bound self (an
// object value, unset when unbound), the getter and the setter (ptr values, null when missing).
TVObjectBase* Property_Create(TVObjectBase* boundSelf, PropertyAccessor getter, PropertyAccessor setter);

inline bool Property_IsHeldBy(const RValue* cell) {
    return Value_Kind(cell) == VALUE_OBJECT && cell->object && cell->object->objectKind == OBJECT_KIND_PROPERTY;
}

// The getter's result for index, in result (released first). The getter runs on the bound self,
// else on self; a missing self or getter is reported and leaves the result undefined.
void Property_Get(TVObjectBase* property, TVObjectBase* self, RValue* result, int32_t index);
// Hands value to the setter for index, chosen and reported like the getter.
void Property_Set(TVObjectBase* property, TVObjectBase* self, const RValue* value, int32_t index);

// Makes objects create and read property members through this module.
void Property_Init();
