#pragma once

#include <cstdint>

// Ids of variable names. Every name that is not a builtin variable gets an id of 100000 and up,
// in the order in which it is first met; ids are never reused while the game runs.

inline constexpr int32_t VARIABLE_ID_BASE = 100000;
inline constexpr const char* VARIABLE_UNKNOWN_NAME = "<unknown variable>";

// The name's id, made when the name is new.
int32_t Variable_FindOrAdd(const char* name);
// The name's id, or -1 for a name never met.
int32_t Variable_Find(const char* name);
// The name of an id, or the unknown-variable text; never null. The scope is not used.
const char* Variable_GetName(int32_t scope, int32_t id);
// Slots of instance variables that the loaded game declares.
int32_t Variable_InstanceCount();
