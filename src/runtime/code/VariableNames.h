#pragma once

#include <cstdint>
#include <functional>

struct CompiledCodeLinkTable;

// The names behind variable ids, both ways. A builtin variable's id is its row in the builtin
// table; every other name gets 100000 and up, in the order in which it is first met, and keeps its
// id while the game runs.

inline constexpr int32_t VARIABLE_ID_BASE = 100000;
inline constexpr const char* VARIABLE_UNKNOWN_NAME = "<unknown variable>";

// Empties the global and instance name lists, giving them room for the given counts, and starts a
// new empty name map.
void Variable_InitNameTables(int32_t globalCount, int32_t instanceCount);
// The id of a name met while loading: known, builtin, or the next new one.
int32_t Variable_FindOrAddOnLoad(const char* name);
// The id of a name met at run time (struct members, properties): known, builtin, or a new one.
int32_t Variable_FindOrAdd(const char* name);
// The id of a name of the old variable-table layout: builtin, else its place in the legacy list.
int32_t Variable_FindOrAddLegacy(const char* name);
// The id of a known name; -1 for a name never met. Builtin names are not in this map.
int32_t Variable_Find(const char* name);
// Enters the name under that id, replacing an earlier entry of the same name.
void Variable_AddName(const char* name, int32_t id);
// Changes whenever a name is entered or the tables start over: an answer of Variable_Find kept by
// a caller holds while this does not change.
uint32_t Variable_NamesVersion();
// The name of an id, or the unknown-variable texts; never null. The scope is not used.
const char* Variable_GetName(int32_t scope, int32_t id);
// For the debugger: the builtin index, else for instance-like scopes (0, 1, 2, 4) the map's id; -1.
int32_t Variable_FindByScope(const char* name, int32_t scope);

// For the debugger: the instance-variable name slots in use, in id order, and one past the last
// slot of the table.
void Variable_ForEachInstanceName(const std::function<void(int32_t id, const char* name)>& visit);
int32_t Variable_InstanceNameEnd();

// Whether ids of the game's variables are places in the legacy list (data from before format 15).
void Variable_SetLegacyLayout(bool legacy);

// The counts that size the global object, instances and interpreted frames, as the variable
// chunk and then the link table give them.
void Variable_SetCounts(int32_t globalCount, int32_t instanceCount, int32_t maxLocalCount);
int32_t Variable_GlobalCount();
// Slots of instance variables that the loaded game declares.
int32_t Variable_InstanceCount();
int32_t Variable_MaxLocalCount();

// Before the data file's assets are read: takes the link table's slot counts (the global one only
// while there is no global object yet), makes the name tables, and gives the first (global count)
// variable records of the link table their ids, in table order.
void Variable_LoadLinkTableGlobals(CompiledCodeLinkTable* link);
// After the assets are read: every variable record of the link table either names its id
// (100000 and up) or receives one from the legacy resolution (builtin names get their index).
void Variable_LoadLinkTableReferences(CompiledCodeLinkTable* link);
