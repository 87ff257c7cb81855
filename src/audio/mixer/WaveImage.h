#pragma once

#include <cstddef>
#include <cstdint>

// Sound buffers made from PCM data that the caller keeps alive and unchanged as long as the buffer
// exists: the buffer points into it.

// A buffer over an in-memory RIFF/WAVE image (PCM, 8 or 16 bits, 1 or 2 channels); 0 on any
// failure. Every chunk size and field is checked against the image before it is read or skipped.
int32_t Audio_LoadWAVFromMemory(const uint8_t* image, size_t length);

// A buffer over raw PCM samples; 0 when the layout is not mono or stereo of 8 or 16 bits, or the
// mixer refuses the data.
int32_t Audio_CreatePCMBuffer(const void* data, int32_t size, int32_t channels, int32_t bits, int32_t frequency);
