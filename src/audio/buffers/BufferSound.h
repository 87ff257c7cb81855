#pragma once

#include <cstdint>

// Sounds that play raw PCM from script buffers, numbered from 100000. Main thread.

// Script-visible sample formats and channel layouts (a 3D layout plays as mono).
inline constexpr int32_t kAudioFormatU8 = 1;
inline constexpr int32_t kAudioFormatS16 = 4;
inline constexpr int32_t kAudioMono = 0;
inline constexpr int32_t kAudioStereo = 1;
inline constexpr int32_t kAudio3D = 2;

// A sound over length bytes of the buffer from offset (length 0: to the end of its used bytes),
// made from a copy of those bytes so that the buffer may change or go while the sound plays.
// Answers its id, or -1 after a script error or a console line.
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int64_t offset, int64_t length,
                                int32_t channels);
// Stops the sound's voices and deletes it; 0 when the id names no buffer sound.
int32_t Audio_FreeBufferSound(int32_t id);
