#pragma once

#include "runtime/values/Value.h"

#include <cstdint>

class CDS_Map;

// Maps for runner code outside the builtins: asynchronous event results, response headers and
// the like.

// A new 256-bucket map of count pairs, given as count triples (key text, double, value text or
// null): the value is the text when given, else the number; a repeated key keeps its first value.
// Answers the map's handle (-1 when no slot can be had). May run on any thread: the map is built
// without the lock and stored in its slot while DsMutex is held, so no other thread can take the
// same handle.
int32_t DS_CreateMapFromPairs(int32_t count, ...);

// Adds the key as a string with a real (or a bool) value when the handle names a live map; true
// also when the key was present already. False for a missing key text or a handle that names no
// map, without a report.
bool DS_MapTryAddReal(int32_t handle, const char* key, double number);
bool DS_MapTryAddBool(int32_t handle, const char* key, bool flag);

// Destroys the map and its nested structures, as `ds_map_destroy` does: a handle outside the
// table is reported, an empty slot is passed over silently.
void DS_DestroyMapByIndex(int32_t handle);

// Adds key and handle, the handle marked as a nested map or list (DS_MARK_MAP or DS_MARK_LIST),
// when the key is new; the handle must name a live structure of that type, else "Invalid map
// index for value" or "Invalid list index for value" is reported. Answers whether it added.
bool DS_MapAddNested(CDS_Map* map, const RValue* key, const RValue* nested, uint32_t mark);
