#pragma once

#include "audio/mixer/AudioBuffer.h"

#include <vector>

// The delay's memory: five seconds and one frame per channel at the output rate, with the write
// index of each channel.
class DelayLine final : public AudioBuffer {
public:
    // Sized for the output's channel count and rate at this moment.
    DelayLine();

    // Sizes the samples and resets every channel's write index.
    void Resize(uint64_t channels, uint64_t frames) override;

    std::vector<uint64_t> positions;
    int64_t sampleRate = 0;
};
