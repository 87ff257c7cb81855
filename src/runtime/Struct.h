#pragma once

struct RValue;
struct TVObjectBase;

// Plain script structs.

// out (a live value) becomes a new struct: class "Object", extensible, the standard property hooks,
// over the shared Object prototype.
void Struct_Create(RValue* out);

// A struct without prototype (class "Object", extensible, the standard hooks) that carries its own
// "toString" method.
TVObjectBase* Struct_CreateBase();

// A native "toString" method (flags 6 where it is stored) that gives a struct's text.
TVObjectBase* Struct_NewToStringMethod();

// The native toString of structs: "{ name : value, ... }" over the struct's own members in member-map
// order. Members that hold a struct already being written show a quoted recursion warning.
void Struct_ToString(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
