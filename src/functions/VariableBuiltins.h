#pragma once

struct RValue;
struct TVObjectBase;

// Registers the builtins through which scripts reach the members of structs, instances and the
// global object by name or variable id, clone values, and read or replace static structs.
void Function_Variable_Init();

// struct_set for compiled code, which calls it directly: sets the member that the name value names
// on the one object the target value names (a struct, or a number read as an instance target).
void Variable_StructSet(TVObjectBase* self, TVObjectBase* other, const RValue* target, const RValue* name,
                        const RValue* value);
