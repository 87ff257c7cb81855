#pragma once

#include <cstdint>

// Registers the script functions of the audio engine (the "Sound" module of the builtin table).
void Function_Sound_Init();

// Tells the game that audio is available (async system event 75), once the first room is in.
void Audio_PostSystemStatus();

// The debug overlay's flags word, which audio_debug and audio_sync_group_debug change; the runner
// binds its own word (null: a word of the audio engine's).
void Audio_BindDebugFlags(uint32_t* word);
// Draws the sync-group display; the debug overlay calls it each frame while its bit is set.
void Audio_DrawSyncGroupDebug();
