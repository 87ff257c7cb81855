#pragma once

#include <cstddef>

#include "runtime/containers/HashMap.h"
#include "runtime/values/Value.h"

#include <cstdint>
#include <span>

class CInstance;

// The variables that the runner implements itself (x, room, argument0, ...): each is a row of
// one fixed table, and its variable id is its row index, given by registration order.

// Reads the variable of self (element arrayIndex, or the whole value) into result.
using BuiltinVariableGetter = bool (*)(CInstance* self, int32_t arrayIndex, RValue* result);
using BuiltinVariableSetter = bool (*)(CInstance* self, int32_t arrayIndex, const RValue* value);

struct BuiltinVariableRecord {
    char* name;  // owned copy of the registered text
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;  // null for a read-only variable
};

inline constexpr int32_t BUILTIN_VARIABLE_MAX = 500;
inline constexpr const char* BUILTIN_VARIABLE_UNKNOWN_NAME = "<unknown built-in variable>";

struct BuiltinVariableTable {
    BuiltinVariableRecord rows[BUILTIN_VARIABLE_MAX];
    int32_t count;
    HashMap<const char*, int>* names;  // keys are the rows' own names
    // Rows below this index are the instance builtins, registered before the global ones.
    int32_t instanceCount;
};

// Written at start-up and shutdown only; read through the functions below.
extern BuiltinVariableTable Variable_BuiltIns;

// Each module that keeps the state behind builtin variables registers its rows with one function.
// The order of the lists numbers the variables. The runner hands its lists in before
// Variable_BuiltIn_Init; without them the table starts empty.
using BuiltinVariableRegistrar = void (*)();
struct BuiltinVariableLists {
    std::span<const BuiltinVariableRegistrar> instance;
    std::span<const BuiltinVariableRegistrar> global;
};
extern BuiltinVariableLists Variable_BuiltIn_Lists;

// Clears the table, then lets every module register its rows: the instance list, then the global one.
void Variable_BuiltIn_Init();
// The ordered registration lists that Variable_BuiltIn_Init runs.
void Variable_BuiltIn_RegisterInstance();
void Variable_BuiltIn_RegisterGlobal();
// Ends the instance list: the rows registered so far are the instance builtins.
void Variable_BuiltIn_EndInstanceList();
// Appends a row; a full table refuses it with an internal-error message.
void Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);

// One row of a module's registration table.
struct BuiltinVariableRow {
    const char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;  // null for a read-only variable
};

// Adds a module's rows in their order.
template <size_t kCount>
void Variable_BuiltIn_AddRows(const BuiltinVariableRow (&rows)[kCount]) {
    for (const BuiltinVariableRow& row : rows) Variable_BuiltIn_Add(row.name, row.getter, row.setter);
}
// The row index of that exact name, -1 when no row bears it.
int32_t Variable_BuiltIn_Find(const char* name);
// The row's name, BUILTIN_VARIABLE_UNKNOWN_NAME outside the table.
const char* Variable_BuiltIn_GetName(int32_t id);
// Frees every row's name and empties the table (shutdown).
void Variable_BuiltIn_Free();

inline int32_t Variable_BuiltIn_Count() { return Variable_BuiltIns.count; }
inline int32_t Variable_BuiltIn_InstanceCount() { return Variable_BuiltIns.instanceCount; }

// Calls the row's getter. The result is released and starts unset; an id outside the table or a
// row without a getter gives false.
inline bool Variable_BuiltIn_Get(CInstance* self, int32_t id, int32_t arrayIndex, RValue* result) {
    Value_Free(result);
    result->kind = VALUE_UNSET;
    if (static_cast<uint32_t>(id) < static_cast<uint32_t>(Variable_BuiltIns.count)) [[likely]] {
        const BuiltinVariableRecord& row = Variable_BuiltIns.rows[id];
        if (row.getter) [[likely]]
            return row.getter(self, arrayIndex, result);
    }
    return false;
}

// Calls the row's setter; false for an id outside the table and for a read-only row.
inline bool Variable_BuiltIn_Set(CInstance* self, int32_t id, int32_t arrayIndex, const RValue* value) {
    if (static_cast<uint32_t>(id) < static_cast<uint32_t>(Variable_BuiltIns.count)) [[likely]] {
        const BuiltinVariableRecord& row = Variable_BuiltIns.rows[id];
        if (row.setter) [[likely]]
            return row.setter(self, arrayIndex, value);
    }
    return false;
}

inline bool Variable_BuiltIn_IsSettable(int32_t id) {
    return static_cast<uint32_t>(id) < static_cast<uint32_t>(Variable_BuiltIns.count) &&
           Variable_BuiltIns.rows[id].setter != nullptr;
}
