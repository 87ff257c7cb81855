#pragma once

struct RValue;
struct TVObjectBase;

// The native toString of structs: "{ name : value, ... }" over the struct's own members in member
// order, unset members left out, strings quoted, and a struct that is already being written as a
// quoted recursion warning. A builtin-style function: self is the struct.
void Struct_ToString(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);

// A native "toString" method around Struct_ToString, as the shared Object prototype and
// Struct_CreateBase carry it (flags 6 where it is stored).
TVObjectBase* Struct_NewToStringMethod();
