#pragma once

#include <cstdint>

struct RValue;
struct TVObjectBase;

// The functions of the loaded extension packages, which compiled code calls by id 500000 + index.
// The packages live above the runtime; they hand their lookups here once they are read, and until
// then there are no extension functions.

struct ExtensionFunctionTable {
    // Id of the first function with that exact name in package order; -1 when none has it.
    int32_t (*find)(const char* name);
    // Runs function `id` with the arguments; false (result untouched) for an id that names no
    // function with a back-end.
    bool (*call)(TVObjectBase* self, TVObjectBase* other, int32_t id, int argc, RValue* args, RValue& result);
};

// Null takes the functions away again.
void Extension_SetFunctionTable(const ExtensionFunctionTable* table);

int32_t Extension_FindFunction(const char* name);
bool Extension_Call(TVObjectBase* self, TVObjectBase* other, int32_t id, int argc, RValue* args, RValue& result);
