#pragma once

struct RValue;

// The comparisons of the object layer (==, ===, < and the sameness test of property definition).
// Those that may run script code (valueOf and toString of structs) answer a status as the
// conversions do (JSStatus) and write a live `out`.

// Loose equality: out becomes 1.0 or 0.0. Numbers meet strings and bools through their number,
// structs meet numbers and strings through their primitive value.
int JS_LooseEquals(RValue* out, const RValue* left, const RValue* right);

// Strict equality: the kinds must match, except that the numeric kinds and bools compare by number.
bool JS_StrictEquals(const RValue* left, const RValue* right);

// left < right: out becomes 1.0, 0.0, or undefined when a side is NaN. Strings compare by code
// points, everything else by number; leftFirst says which side is converted first.
int JS_LessThan(RValue* out, const RValue* left, const RValue* right, bool leftFirst);

// Whether a property's value is the same as a new one: same kind, and the same number, text or
// object.
bool JS_SameValue(const RValue* current, const RValue* value);
