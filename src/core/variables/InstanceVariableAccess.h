#pragma once

#include "runtime/instances/Instance.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

#include <functional>

// What the rows of the instance variables share: self as an instance, the number a setter takes,
// and getters and setters over plain fields (or their getters) and flags.

// Self when it is an instance. Compiled code may read a builtin of any self (a struct's method)
// and hands it over as it is; such a self has no instance fields, so its rows read and write
// nothing. The object is looked at as the object base it surely is before it is trusted.
inline CInstance* Variable_Instance(CInstance* self) {
    const auto* object = reinterpret_cast<const TVObjectBase*>(self);
    return object && TVObjectBase::IsInstance(object) ? self : nullptr;
}

// A setter's number: a real as it is, any other kind converted.
inline double Variable_Number(const RValue* value) {
    return Value_Kind(value) == VALUE_REAL ? value->real : Value_ToReal(value);
}

template <auto kField>
bool Variable_GetField(CInstance* self, int32_t, RValue* result) {
    CInstance* instance = Variable_Instance(self);
    if (!instance) return false;
    Value_Free(result);
    Value_InitReal(result, double(std::invoke(kField, *instance)));
    return true;
}

// Stored as a float, nothing else changes.
template <float CInstance::*kField>
bool Variable_StoreFloat(CInstance* self, int32_t, const RValue* value) {
    if (CInstance* instance = Variable_Instance(self)) instance->*kField = float(Variable_Number(value));
    return true;
}

// Handed as a float to the instance's own setter.
template <void (CInstance::*kSetter)(float)>
bool Variable_SetThrough(CInstance* self, int32_t, const RValue* value) {
    if (CInstance* instance = Variable_Instance(self)) (instance->*kSetter)(float(Variable_Number(value)));
    return true;
}

// 1 when the flag is set, else 0.
template <uint32_t kFlag>
bool Variable_GetFlag(CInstance* self, int32_t, RValue* result) {
    CInstance* instance = Variable_Instance(self);
    if (!instance) return false;
    Value_Free(result);
    Value_InitReal(result, (instance->instanceFlags & kFlag) ? 1.0 : 0.0);
    return true;
}

inline void Variable_SetFlag(CInstance* instance, uint32_t flag, bool on) {
    instance->instanceFlags = on ? instance->instanceFlags | flag : instance->instanceFlags & ~flag;
}
