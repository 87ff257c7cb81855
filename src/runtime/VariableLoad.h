#pragma once

#include <cstdint>

// The load-time side of the variable names, in a first form: the counts that size the global
// object and ids for the names that the data file and the link table bring. Ids come from the
// run-time name table (VariableNames.h) in the order the names are met; the name-to-id map of the
// loaded game, the global-name list and the builtin variables join it with the variable tables.

struct VariableLoadCounts {
    int32_t globals = 0;
    int32_t instances = 0;
    int32_t maxLocals = 0;
};

const VariableLoadCounts& Variable_GetLoadCounts();
// The counts of the "VARI" chunk's head (a count of 0 instances reads as 2).
void Variable_SetLoadCounts(const VariableLoadCounts& counts);

// Makes the name tables for that many globals and instance variables; the counts become the
// load counts.
void Variable_InitNameTables(int32_t globalCount, int32_t instanceCount);

// The id of a name met while loading, made when new.
int32_t Variable_FindOrAddOnLoad(const char* name);
// The id of a name in the variable layout of older data files: 100000 + its place in the legacy
// list, appended when new.
int32_t Variable_FindOrAddLegacy(const char* name);
// Enters the name under that id.
void Variable_AddName(const char* name, int32_t id);
// Appends a global variable's name to the global-name list.
void Variable_AddGlobalName(const char* name);
// Creates the global variables once the game is loaded.
void Variable_Global_Init();
