#pragma once

#include <cstdint>

// Gain, pitch, loop points, positions, lengths and lookups of a sound (an id below 400000: the
// sound record, and where it matters its voices) or of one voice (a voice id). A voice is found
// only while it is active and not fading; otherwise the setters do nothing and the getters give
// their nothing value. Main thread.

// A gain of 0 or below (or NaN) is 0; ms 0 sets it at once and pushes it to the voices.
void Audio_SetSoundGain(int32_t id, float gain, int32_t ms);
float Audio_GetSoundGain(int32_t id);
// Held within [0.0039, 256].
void Audio_SetSoundPitch(int32_t id, float pitch);
float Audio_GetSoundPitch(int32_t id);

void Audio_SetLoopStart(int32_t id, double seconds);
void Audio_SetLoopEnd(int32_t id, double seconds);
double Audio_GetLoopStart(int32_t id);
double Audio_GetLoopEnd(int32_t id);
// The loop flag of a voice id; sound ids and play queues are passed over (false).
void Audio_SetVoiceLoop(int32_t id, bool loop);
bool Audio_GetVoiceLoop(int32_t id);

// A sound id moves where later voices start (when below its length); a voice id seeks the voice.
void Audio_SetTrackPosition(int32_t id, double seconds);
double Audio_GetTrackPosition(int32_t id);
// Seconds; -1 while audio is off or for a missing sound. Computed once from the mixer buffer.
double Audio_GetSoundLength(int32_t id);

// The listener mask of a voice id (1 for anything else), and its setter (voice ids only).
int32_t Audio_GetVoiceListenerMask(int32_t id);
void Audio_SetVoiceListenerMask(int32_t id, int32_t mask);

// 1 for a streamed sound, 0 for another, -1 for none. The id is read as a sound id.
int32_t Audio_GetType(int32_t id);
// The audio group of the sound, or of a voice's sound; -1 when there is none.
int32_t Audio_GetSoundGroup(int32_t id);
