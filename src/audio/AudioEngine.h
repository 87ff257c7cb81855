#pragma once

#include <cstdint>

// The audio engine's switches, start-up, shutdown, its mixer sources and the per-frame tick. All
// main thread.

// The runner's no-audio flag ("-noaudio") and the game's audio-enabled option live in the
// runner's settings; start-up points the engine at them before Audio_Init. Until then both read
// false.
void Audio_BindSwitches(const bool* noAudio, bool* audioEnabled);
bool Audio_NoAudio();
bool Audio_Enabled();

// Starts the engine: the mixer's device and context, the bus graph, the listener and the sources.
// Nothing under -noaudio (which also clears the enabled option) or with audio off.
void Audio_Init();
// Stops and frees everything the engine holds, then the context and the bus graph.
void Audio_Quit();

// Makes count mixer sources, one per voice slot, replacing the id array.
void Audio_CreateSources(int32_t count);
// Changes the number of sources (raised to at least 2, then n + n mod 4); every voice stops first.
void Audio_SetChannelCount(int32_t n);
int32_t Audio_GetChannelCount();
int32_t Audio_GetVoiceLimit();
// The mixer source of a voice slot; 0 (no source) outside the array.
int32_t Audio_SourceId(int32_t slot);

// Reads and clears the mixer's error; a non-zero one is logged with the label. Answers the code.
int32_t Audio_CheckALError(const char* label);

// Once a frame under the game lock, before the frame's game work.
void Audio_Tick();
