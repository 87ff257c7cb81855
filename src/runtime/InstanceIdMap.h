#pragma once

#include <cstdint>

class CInstance;

// Instances by id, for every instance of the running game.
CInstance* Instance_FindById(int32_t id);  // null for a negative or unknown id
void Instance_AddToIdMap(CInstance* instance);
void Instance_RemoveFromIdMap(CInstance* instance);
