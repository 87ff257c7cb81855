/*
 * Keeps the builtins in one growing array, where a record's index is its id, and resolves names to
 * callable ids. Name searches run from the front, so the earliest record of a name wins. Growth
 * may move the array, so a pointer to a record holds only until the next addition.
 */
#include "runtime/code/BuiltinFunctionTable.h"

#include "runtime/code/ExtensionFunctions.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/code/Script.h"
#include "runtime/values/Value.h"

#include <cstring>

BuiltinFunctionTable Builtin_Table = {nullptr, 0, 0};
const BuiltinFunctionRecord* Builtin_Current = nullptr;

namespace {
// About 2,600 builtins register; growing in large steps keeps the reallocations few.
constexpr int32_t kGrowth = 500;

int32_t FindBuiltin(const char* name) {
    for (int32_t i = 0; i < Builtin_Table.count; ++i) {
        if (std::strcmp(Builtin_Table.records[i].name, name) == 0) return i;
    }
    return -1;
}
}  // namespace

void Code_Function_Add(const char* name, BuiltinFunction function, int32_t argumentCount) {
    // The empty table also takes this path, since 0 equals 0, and gets its first 500 records from
    // a null pointer.
    if (Builtin_Table.count == Builtin_Table.capacity) {
        Builtin_Table.capacity += kGrowth;
        Builtin_Table.records = static_cast<BuiltinFunctionRecord*>(MemoryManager_Realloc(
            Builtin_Table.records, sizeof(BuiltinFunctionRecord) * Builtin_Table.capacity, __FILE__, __LINE__));
    }
    Builtin_Table.records[Builtin_Table.count++] = {name, function, argumentCount};
}

void Code_Function_AddAll(std::span<const BuiltinFunctionRecord> records) {
    for (const BuiltinFunctionRecord& record : records) Code_Function_Add(record.name, record.function, record.argumentCount);
}

// Only the function changes, so the recorded argument count stays and ids already held reach the
// new function.
int32_t Code_Function_Replace(const char* name, BuiltinFunction function) {
    const int32_t id = FindBuiltin(name);
    if (id >= 0) Builtin_Table.records[id].function = function;
    return id;
}

bool Code_Function_IndexOf(const char* name, int32_t* id) {
    *id = -1;
    if (!name || !*name) return false;
    // Script index 7 gives 100007 even when a builtin has the same name; the builtins are searched
    // last, and their -1 becomes the answer.
    if (const int32_t script = Script_Find(name); script >= 0) {
        *id = CALLABLE_SCRIPT_BASE + script;
    } else if (const int32_t extension = Extension_FindFunction(name); extension >= 0) {
        *id = CALLABLE_EXTENSION_BASE + extension;
    } else {
        *id = FindBuiltin(name);
    }
    return *id >= 0;
}

bool Code_Function_Get(int32_t index, const char** name, BuiltinFunction* function, int32_t* argumentCount) {
    if (index < 0 || index >= Builtin_Table.count) return false;
    const BuiltinFunctionRecord& record = Builtin_Table.records[index];
    *name = record.name;
    *function = record.function;
    *argumentCount = record.argumentCount;
    return true;
}

void Code_Function_FreeAll() {
    MemoryManager_Free(Builtin_Table.records);
    // Clearing the capacity with the pointer makes a later addition allocate afresh.
    Builtin_Table = {nullptr, 0, 0};
}

void Runner_DoNothing(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {}

void Builtin_StubZero(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, 0); }
