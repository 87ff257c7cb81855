#pragma once

struct RValue;
struct TVObjectBase;

// Whether the value is a struct value holding an accessor pair: getter in slot 0, setter in slot 1,
// each an accessor-kind value pointing to a method.
bool Accessor_IsPair(const RValue* value);

// Whether the accessor pair's setter slot holds something (neither undefined nor unset).
bool Accessor_HasSetter(const RValue* pair);

// The value of an accessor property read on self: its getter called with self as self and other and
// no argument. A value that is no accessor pair, or a pair without a getter, gives undefined.
// Answers the call's status (0, or 2 while an interpreter exception unwinds).
int Accessor_Get(TVObjectBase* self, RValue* result, const RValue* accessor);

// A write of an accessor property on self: its setter called with self as self and other and the
// new value as the only argument, its result dropped. A value that is no accessor pair, or a pair
// without a setter, does nothing. Answers the call's status.
int Accessor_Set(TVObjectBase* self, const RValue* value, const RValue* accessor);
