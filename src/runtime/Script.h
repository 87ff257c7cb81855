#pragma once

#include "runtime/CompiledCode.h"

#include <cstdint>

class CCode;
struct ScriptTableEntry;
struct TVObjectBase;

// One script asset: a name and its code, addressed by its script index (callers add 100000 to tell
// it from a builtin id).
class CScript {
public:
    virtual ~CScript() = default;

    CCode* code = nullptr;                      // interpreted code, or null
    ScriptTableEntry* compiledEntry = nullptr;  // the compiled function, or null
    int32_t codeIndex = 0;                      // bit 31 marks a script usable as a constructor
    const char* name = "";
    // The script's "[[Method]]" struct, made on first demand and shared by all its methods.
    TVObjectBase* functionObject = nullptr;
};

// The script table: one entry per script index, null for an empty slot.
extern CScript** Script_Main_items;
extern int32_t Script_Main_number;

// Null for an index out of range or an empty slot.
CScript* Script_GetByIndex(int32_t index);
// Index of the script with exactly that name, the last one when several have it; -1 when none.
int32_t Script_Find(const char* name);
// The script whose compiled function this is, or null.
CScript* Script_FindByFunction(ScriptFunction function);
// The script whose code has that code index, or null.
CScript* Script_FindByCodeIndex(int32_t codeIndex);
