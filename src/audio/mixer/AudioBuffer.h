#pragma once

#include <cstdint>

// An interleaved float sample buffer (channels x frames) that grows only: once sized for the
// largest block it allocates nothing more. Every resize zeroes the samples in use.
class AudioBuffer {
public:
    AudioBuffer() = default;
    virtual ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    // Each argument below 1 counts as 1.
    virtual void Resize(uint64_t channels, uint64_t frames);
    // 0 outside the buffer; Set does nothing there.
    float Get(uint64_t channel, uint64_t frame) const;
    void Set(uint64_t channel, uint64_t frame, float value);

    float* data = nullptr;  // sample (channel c, frame f) at c + f * channels
    uint64_t capacityChannels = 0;
    uint64_t capacityFrames = 0;
    uint64_t channels = 0;
    uint64_t frames = 0;
};
