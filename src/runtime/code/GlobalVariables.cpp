/*
 * Reads and writes global variables as members of the global object, and owns the flag bytes that
 * mark variables as global. Both accessors first fetch the member's cell, adding it when missing,
 * and leave the element handling to the array code. Until Variable_Global_Init has run, the flag
 * array has length 0 and every variable counts as not global.
 */
#include "runtime/code/GlobalVariables.h"

#include "runtime/values/Array.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableAccess.h"
#include "runtime/code/VariableNames.h"

GlobalVarFlagArray GlobalVarFlags = {};

namespace {
// Enumerable, configurable and writable.
constexpr uint32_t kNewGlobalAttributes = 7;

// Makes result a method of the builtin function that the global's name names. False for any other
// name: scripts and extension functions have no builtin record to make one from.
bool ReadBuiltinFunction(int32_t id, RValue* result) {
    int32_t function;
    if (!Code_Function_IndexOf(Variable_GetName(TARGET_GLOBAL, id), &function) || function >= Builtin_Count())
        return false;
    RValue args[2];
    args[0] = {};
    args[0].kind = VALUE_UNDEFINED;
    Value_InitInt(&args[1], function);
    Method_Builtin(*result, nullptr, nullptr, 2, args);
    return Value_Kind(result) == VALUE_OBJECT;
}
}  // namespace

void Variable_Global_Init() {
    // Frees the flags of an earlier call first, so a repeated call replaces them.
    MemoryManager_Free(GlobalVarFlags.flags);
    GlobalVarFlags.flags = static_cast<uint8_t*>(MemoryManager_Alloc(GLOBAL_VAR_FLAG_COUNT, __FILE__, __LINE__, true));
    GlobalVarFlags.length = GLOBAL_VAR_FLAG_COUNT;
}

void Variable_Global_Free() {
    MemoryManager_Free(GlobalVarFlags.flags);
    GlobalVarFlags = {};
}

bool Variable_Global_GetValue(int32_t id, int32_t arrayIndex, RValue* result, bool asReference, bool grow) {
    TVObjectBase* global = g_GlobalObject;
    if (!global) return false;
    RValue* cell = global->GetOrAddMember(id);
    // A reference read needs an array to point into, so any other value in the cell gives way to a
    // new array.
    if (asReference && Value_Kind(cell) != VALUE_ARRAY) {
        RefDynamicArrayOfRValue* array = Array_Create();
        Value_SetArray(cell, array);
        GC_WriteBarrier(global, array);
    }
    bool read;
    {
        VariableContainerScope container(global);
        read = Array_GetElement(result, cell, global, arrayIndex, asReference, grow);
    }
    // Only an unset result tries the builtin's name, so a global that the game has set wins over a
    // builtin of that name. The method goes into result alone and not into the cell, so the next
    // such read makes another.
    if (Value_Kind(result) == VALUE_UNSET && ReadBuiltinFunction(id, result)) return true;
    return read;
}

void Variable_Global_SetValue(int32_t id, int32_t arrayIndex, const RValue* value) {
    TVObjectBase* global = g_GlobalObject;
    if (!global) return;
    GCOwnerScope owner(global);
    RValue* cell = global->GetOrAddMember(id);
    // Kind and attributes are taken before the write, because Array_SetValue may change both.
    const bool made = Value_Kind(cell) == VALUE_UNSET;
    const uint32_t attributes = cell->flags;
    Array_SetValue(cell, value, global, arrayIndex);
    cell->flags = made ? kNewGlobalAttributes : attributes;
}
