#pragma once

// The pieces that the `ds_*` builtin families share: argument reading, results, and the builtins
// that every family has in the same shape (create, destroy, clear, copy, size, empty, write, read),
// written once for every structure type.

#include "data/structures/DSHandleTables.h"
#include "data/structures/DsMutex.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Value.h"

#include <cstdint>

struct TVObjectBase;

// The structure that argument `index` names; reported and null otherwise.
template <typename T>
T* DS_ArgStructure(const RValue* args, int index = 0) {
    return DS_Lookup(DS_Table<T>(), Value_GetArgInt32(args, index));
}

// A copy of a stored value for a script: marks are never handed out.
inline void DS_SetResultUnmarked(RValue& result, const RValue* value) {
    Value_Assign(&result, value);
    result.kind &= VALUE_KIND_MASK;
}

// Takes over a memory-manager text as the string result.
inline void DS_SetResultText(RValue& result, char* text) {
    Value_SetString(&result, text);
    MemoryManager_Free(text);
}

// The legacy flag of the reads: a third argument above 0 (lists, stacks, queues and grids) or true
// (priority queues); only counted when exactly three arguments are passed.
inline bool DS_LegacyInt(int argc, const RValue* args) { return argc == 3 && Value_GetArgInt32(args, 2) > 0; }
inline bool DS_LegacyBool(int argc, const RValue* args) { return argc == 3 && Value_GetArgBool(args, 2); }

// Runs a builtin while holding DsMutex.
template <BuiltinFunction F>
void DS_Locked(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    DsMutexLock lock;
    F(result, self, other, argc, args);
}

template <typename T>
void DS_Create(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, DS_Table<T>().Add(new T()));
}

// An empty slot is reported as well.
template <typename T>
void DS_Destroy(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (DS_ArgStructure<T>(args)) DS_Table<T>().Destroy(Value_GetArgInt32(args, 0));
}

template <typename T>
void DS_Clear(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (T* structure = DS_ArgStructure<T>(args)) structure->Clear();
}

// Destination first, then source: one report for either.
template <typename T>
void DS_Copy(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    T* destination = DS_ArgStructure<T>(args, 0);
    if (!destination) return;
    if (const T* source = DS_ArgStructure<T>(args, 1)) destination->Assign(source);
}

// Lists answer 0 for a bad handle; the others leave the result undefined.
template <typename T, bool zeroFirst = false>
void DS_Size(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (zeroFirst) Value_SetReal(&result, 0.0);
    if (const T* structure = DS_ArgStructure<T>(args)) Value_SetReal(&result, structure->Size());
}

template <typename T>
void DS_Empty(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (const T* structure = DS_ArgStructure<T>(args)) Value_SetReal(&result, structure->Empty() ? 1.0 : 0.0);
}

template <typename T>
void DS_Write(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (const T* structure = DS_ArgStructure<T>(args)) DS_SetResultText(result, structure->WriteToString());
}

// A text that is not one of the structure's leaves it unchanged.
template <typename T, bool (*legacy)(int, const RValue*)>
void DS_Read(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    T* structure = DS_ArgStructure<T>(args);
    if (!structure) return;
    const char* text = Value_GetArgString(args, 1);
    structure->ReadFromString(text, legacy(argc, args));
}
