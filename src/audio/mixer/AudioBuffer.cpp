/*
 * Manages the storage of an interleaved sample buffer, where Resize must come before any direct
 * use of data, and Get and Set check both indices.
 */
#include "audio/mixer/AudioBuffer.h"

#include "runtime/memory/MemoryManager.h"

#include <cstring>

AudioBuffer::~AudioBuffer() { MemoryManager_Free(data); }

void AudioBuffer::Resize(uint64_t newChannels, uint64_t newFrames) {
    if (newChannels < 1) newChannels = 1;
    if (newFrames < 1) newFrames = 1;
    // Channels and frames must each fit, which guarantees that their product does. Going from 2 x
    // 1024 to 8 x 256 reallocates, though both hold 2048 samples.
    if (capacityChannels < newChannels || capacityFrames < newFrames) {
        MemoryManager_Free(data);
        data = static_cast<float*>(
            MemoryManager_Alloc(sizeof(float) * size_t(newChannels * newFrames), __FILE__, __LINE__, true));
        capacityChannels = newChannels;
        capacityFrames = newFrames;
    }
    channels = newChannels;
    frames = newFrames;
    std::memset(data, 0, sizeof(float) * size_t(channels * frames));
}

float AudioBuffer::Get(uint64_t channel, uint64_t frame) const {
    if (channel >= channels || frame >= frames) return 0.0f;
    return data[channel + frame * channels];
}

void AudioBuffer::Set(uint64_t channel, uint64_t frame, float value) {
    if (channel >= channels || frame >= frames) return;
    data[channel + frame * channels] = value;
}
