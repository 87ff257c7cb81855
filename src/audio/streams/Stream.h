#pragma once

#include <cstdint>

// Streams, numbered from 300000: Ogg files from the save area or the game's folder, played
// without loading them whole. Main thread.

// Answers the stream's id, or -1 when the sandbox finds the file in neither place.
int32_t Audio_CreateStream(const char* fileName);
// Stops the stream's voices and marks it destroyed (the Ogg manager deletes it once no channel
// plays it); 1, or -1 for an id that names no stream.
int32_t Audio_DestroyStream(int32_t id);
