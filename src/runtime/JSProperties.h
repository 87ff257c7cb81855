#pragma once

struct RValue;
struct TVObjectBase;

// Property reads of the object layer. Objects find their own properties through their get-own hook,
// the first one along the prototype chain; an object without any hook on its chain reads as the
// standard hook does. The value read into `out` is a plain copy that holds no reference: it lives
// as long as the member it came from.

// The standard get-own hook: the member of that name in the object's member map, unset when absent.
void JS_GetOwnProperty(TVObjectBase* object, RValue* out, const char* name);

// The object's own property, else the first one found along its prototypes; unset when none has it.
void JS_GetProperty(TVObjectBase* object, RValue* out, const char* name);
