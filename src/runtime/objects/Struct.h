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
