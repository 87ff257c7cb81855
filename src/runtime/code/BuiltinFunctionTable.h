#pragma once

#include "runtime/code/CompiledCode.h"

#include <cstdint>
#include <span>

struct RValue;
struct TVObjectBase;

// One registered builtin. A builtin's id is its index in the table, fixed by registration order.
struct BuiltinFunctionRecord {
    const char* name;       // the registrar's literal, not copied
    BuiltinFunction function;
    int32_t argumentCount;  // -1 for any number; recorded, never compared with a call's count
};

// Filled once by every module's registration routine before any script runs; ids never change
// afterwards, so compiled code may keep them.
struct BuiltinFunctionTable {
    BuiltinFunctionRecord* records;
    int32_t count;
    int32_t capacity;
};

extern BuiltinFunctionTable Builtin_Table;

// The builtin that VM_CallBuiltin is running, innermost first; argument readers name it in their
// messages. Null outside builtins.
extern const BuiltinFunctionRecord* Builtin_Current;

inline int32_t Builtin_Count() { return Builtin_Table.count; }

// Appends a record. A name may be registered twice; lookups find the first.
void Code_Function_Add(const char* name, BuiltinFunction function, int32_t argumentCount);
// Appends a family of records in its order.
void Code_Function_AddAll(std::span<const BuiltinFunctionRecord> records);
// Gives the first record of that exact name a new function, keeping its id; returns the id, or -1
// (and changes nothing) when no record bears the name.
int32_t Code_Function_Replace(const char* name, BuiltinFunction function);
// Resolves a callable by name: a script (100000 + index) hides an extension function (500000 +
// index), which hides a builtin (its id, case-sensitive). False and -1 for no match, a null or an
// empty name.
bool Code_Function_IndexOf(const char* name, int32_t* id);
// Copies the record's fields; false and nothing written for an index outside the table.
bool Code_Function_Get(int32_t index, const char** name, BuiltinFunction* function, int32_t* argumentCount);
// Frees the table (runner shutdown).
void Code_Function_FreeAll();

// The one empty body behind every builtin that does nothing on this platform, and behind empty
// hooks elsewhere. Leaves the result as it is (undefined, after VM_CallBuiltin).
void Runner_DoNothing(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
// The one body behind every builtin that only answers the real 0 on this platform.
void Builtin_StubZero(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
