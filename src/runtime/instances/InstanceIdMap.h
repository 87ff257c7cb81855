#pragma once

#include <cstdint>

class CInstance;

// Numbers from here up name instances by id; from 0 below it they are object indices.
inline constexpr int32_t INSTANCE_ID_FIRST = 100000;

// Instances by id, for every instance of the running game.
CInstance* Instance_FindById(int32_t id);  // null for a negative or unknown id
void Instance_AddToIdMap(CInstance* instance);
void Instance_RemoveFromIdMap(CInstance* instance);
