#pragma once

#include <cstdint>

struct RValue;
struct TVObjectBase;

// The abstract conversions of the object layer (ToPrimitive, ToNumber, ToString, ToBoolean, ToInt32,
// ToUint32). Those that may run script code (toString, valueOf, getters) answer a status; `out` is a
// live value that they release before writing, and leave as it was on failure.

enum JSStatus : int {
    JS_DONE = 0,
    JS_FAILED = 1,     // already reported
    JS_UNWINDING = 2,  // an interpreter exception is unwinding: the caller passes it on at once
};

// Hints of F_JS_ToPrimitive.
inline constexpr int JS_HINT_NUMBER = 0;
inline constexpr int JS_HINT_STRING = 1;
// Neither: dates convert as for the string hint, everything else as for the number hint.
inline constexpr int JS_HINT_DEFAULT = 2;

// Primitives are copied; a struct asks its valueOf and toString methods.
int F_JS_ToPrimitive(RValue* out, const RValue* value, int hint);
int JS_OrdinaryToPrimitive(TVObjectBase* object, RValue* out, int hint);

// A number: a real, or an int64 when a hexadecimal text does not fit in int32 or keepInt64 is set.
int JS_ToNumber(RValue* out, const RValue* value, bool keepInt64);
// The text of a value; numbers in their shortest round-trip form.
int JS_ToString(RValue* out, const RValue* value);
bool JS_ToBoolean(const RValue* value);
// ToNumber, then wrapped into the int32 (uint32) range; the result is a real.
int JS_ToInt32(RValue* out, const RValue* value);
int JS_ToUint32(RValue* out, const RValue* value);
// Only method objects are callable.
bool JS_IsCallable(const RValue* value);
