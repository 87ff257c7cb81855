#pragma once

#include "runtime/code/CompiledCode.h"

#include <cstdint>
#include <vector>

class CCode;
class GameDataView;
struct GameDataChunk;
struct RValue;
struct ScriptTableEntry;
struct TVObjectBase;

// One script asset: a name and its code, addressed by its script index (callers add 100000 to tell
// it from a builtin id).
class CScript {
public:
    virtual ~CScript();
    CScript() = default;
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Reads the record at `record` of the data file: the offset of the name and the code index.
    // False, leaving the script as it was, when the record or its name does not lie in the file
    // (the file view is then marked failed).
    bool LoadFromChunk(GameDataView& file, uint32_t record);
    // Binds the script to its entry of the compiled script table, or, without a compiled game, to a
    // new code object over its code record; false when there is neither.
    bool Prepare();

    CCode* code = nullptr;                      // interpreted code, or null
    ScriptTableEntry* compiledEntry = nullptr;  // the compiled function, or null
    int32_t codeIndex = 0;                      // bit 31 marks a script usable as a constructor
    const char* name = "";                      // in the data file
    // The script's "[[Method]]" struct, made on first demand and shared by all its methods.
    TVObjectBase* functionObject = nullptr;
};

// The script table: one entry per script index, null for an empty slot. Owned by this module;
// whoever fills it another way (tests) calls Script_ClearLookupCaches around it.
extern CScript** Script_Main_items;
extern int32_t Script_Main_number;

// Frees the table, logging its old size on the release console; nothing when there is none.
void Script_Init();
// The "SCPT" reader: a count, then the offset of each script record (0 for an empty slot). A table
// or record that does not lie in the file marks the file view failed, and such slots stay empty;
// the answer is whether everything was read.
bool Script_Load(GameDataChunk& chunk);
// The code indices of the global scripts' top-level code ("GLOB"), run by Script_Prepare.
void Script_SetGlobalCode(std::vector<int32_t> codeIndices);
// Makes the shared method prototype, binds every script to its code ("COMPILATION ERROR in
// Script" and false when one has none), then runs each global script's top-level code on the global
// object, in order, until one ends the game.
bool Script_Prepare();
// Shutdown: logs the counts, deletes every script and global code object, and empties the tables.
void Script_Free();

// Runs script `index` (or index + 100000) on self and other with the arguments; false for an index
// that names no prepared script.
bool Script_Run(int32_t index, TVObjectBase* self, TVObjectBase* other, int argc, RValue* result, RValue* args);

// Null for an index out of range or an empty slot.
CScript* Script_GetByIndex(int32_t index);
// Whether index (or index + 100000) names a script.
bool Script_Exists(int32_t index);
// Index of the script with exactly that name, the last one when several have it; -1 when none.
int32_t Script_Find(const char* name);
// Index + 100000 of the last script named "ovl_Script_" followed by the name, or the name itself;
// -1 when none.
int32_t Script_FindWithPrefix(const char* name);
// The name of script index (or index + 100000) without a leading "ovl_Script_"; "<undefined>" for
// an index that names no script.
const char* Script_GetName(int32_t index);
// The script whose compiled function (code object) this is, or null. Answers are cached, a miss as
// well, until the table changes.
CScript* Script_FindByFunction(ScriptFunction function);
CScript* Script_FindByCodeIndex(int32_t codeIndex);
void Script_ClearLookupCaches();
