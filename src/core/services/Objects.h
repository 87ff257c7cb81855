#pragma once

struct GameDataChunk;

// The least of the object table that loading calls, until objects and events are built: the
// "OBJT" chunk is accepted and not read.

void Object_InitTable();
bool Object_Load(GameDataChunk& chunk);
// Logs the object count on the start-up log; true.
bool Object_LogCount();
void Object_FreeAll();
