#pragma once

#include <cstdint>

struct cAudio_Sound;

// Decodes a sound's whole Ogg Vorbis stream into a new mixer buffer that owns the samples: mono
// 16-bit for one channel, else stereo 16-bit. 0 when there is no data or it cannot be decoded.
int32_t DecompressOgg(cAudio_Sound* sound);
