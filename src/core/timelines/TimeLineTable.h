#pragma once

#include <cstdint>

class CTimeLine;
struct GameDataChunk;

// The timelines of the game by index, with their names. A missing timeline is an empty slot:
// those of the data file that have no record, and the last slots after deletions.

// Deletes the table and its names and starts an empty one.
void TimeLine_InitTable();
// The "TMLN" chunk: a count, then the offset of each timeline record (0 for none). A record is a
// name offset (0 for none) followed by its moments. False (with the view failed) for a damaged
// chunk.
bool TimeLine_Load(GameDataChunk& chunk);
// True: moments are compiled code bound when they are read, so there is nothing left to prepare.
bool TimeLine_Prepare();
// A new empty timeline at the end of the table, named "__newtimeline" with its index; returns the
// index.
int32_t TimeLine_Add();
// Deletes the timeline: every later timeline moves down one index with its name and the last slot
// becomes empty, so the table keeps its length. False for a missing timeline.
bool TimeLine_Delete(int32_t index);
CTimeLine* TimeLine_Get(int32_t index);  // null for a missing timeline
bool TimeLine_Exists(int32_t index);
// "<undefined>" for a missing or nameless timeline. Valid until the table changes.
const char* TimeLine_GetName(int32_t index);
// The first timeline of exactly that name, in index order; -1 when none.
int32_t TimeLine_FindByName(const char* name);
// The length of the table, empty slots included.
int32_t TimeLine_Count();
// Deletes the table and its names (shutdown).
void TimeLine_FreeAll();
