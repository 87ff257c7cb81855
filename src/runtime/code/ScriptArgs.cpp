/*
 * Builds and releases the positional argument list of a compiled script, whose slots are separate
 * from the caller's values.
 */
#include "runtime/code/ScriptArgs.h"

#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Value.h"

void ScriptArgs_Build(ScriptArgs* vector, int32_t passed, int32_t named, RValue** args) {
    const int32_t count = passed > named ? passed : named;
    vector->count = count;
    // With 1 argument passed and 3 named, the block holds 3 pointers and then 3 values, the last
    // two undefined.
    vector->args = static_cast<RValue**>(
        MemoryManager_Alloc(static_cast<size_t>(count) * (sizeof(RValue*) + sizeof(RValue)), __FILE__, __LINE__, false));
    RValue* values = reinterpret_cast<RValue*>(vector->args + count);
    for (int32_t i = 0; i < count; ++i) {
        RValue* value = &values[i];
        if (i < passed) {
            Value_InitCopy(value, args[i]);
        } else {
            value->v64 = 0;
            value->flags = 0;
            value->kind = VALUE_UNDEFINED;
        }
        vector->args[i] = value;
    }
}

void ScriptArgs_Free(ScriptArgs* vector) {
    // The copies never own a pointer payload (the caller's values keep it), so only counted kinds release.
    for (int32_t i = 0; i < vector->count; ++i) Value_Destroy(vector->args[i]);
    // The values lie in this same block, so they must be destroyed before it is freed.
    MemoryManager_Free(vector->args);
    vector->args = nullptr;
    vector->count = 0;
}
