#pragma once

class CScriptRef;
struct RValue;
struct TVObjectBase;

// The "Arguments" object of an interpreted call: a plain struct with the member "length" (the
// argument count), the arguments as elements (read and written by index names) in a store of
// max(argument count, the callee's "length") slots, and, unless left out, the member "callee".

// out (a live value) becomes the new object.
void Arguments_Create(RValue* out, CScriptRef* callee, int argc, const RValue* args, bool noCallee);

// The get-own hook: an index name below the length reads the element; other names read members.
void Arguments_GetOwnProperty(TVObjectBase* object, RValue* out, const char* name);

// An index name within the store writes the element (the store never grows); any other name,
// and an index past the store, defines a member of that name.
void Arguments_Put(TVObjectBase* object, const RValue* value, const char* name);
