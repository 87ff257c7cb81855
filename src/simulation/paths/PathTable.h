#pragma once

#include <cstdint>

class CPath;
struct GameDataChunk;

// The process-wide path table: a path and its name per index. A deleted path leaves its slot
// empty, and new paths never reuse one. Main thread only.

// Reader of the "PATH" chunk: one slot per entry, empty where the entry's offset is 0. False,
// with the view failed, for an entry, record, name or point list outside the file.
bool Path_Load(GameDataChunk& chunk);
// Appends a new path named "__newpath" with its index; answers the index.
int32_t Path_Add();
// Appends a copy of a path; -1 when there is none at the index.
int32_t Path_Duplicate(int32_t index);
// Makes the target a copy of the source, creating the target in an empty slot; false when either
// index lies outside the table, the source is empty, or both are the same (reported).
bool Path_Assign(int32_t target, int32_t source);
// Frees the path and its name and leaves the slot empty; false when there was none.
bool Path_Delete(int32_t index);
// The path of an index; null when out of range or empty.
CPath* Path_Get(int32_t index);
bool Path_Exists(int32_t index);
// The first index holding a path of exactly this name; -1 when none.
int32_t Path_Find(const char* name);
// "<undefined>" when there is no path at the index.
const char* Path_GetName(int32_t index);
// The slots that hold a path.
int32_t Path_Count();
// Frees every path and name and empties the table.
void Path_FreeAll();
