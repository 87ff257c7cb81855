/*
 * Builds the delay's per-channel memory from the output's current format, for example 240001
 * frames per channel at 48 kHz.
 */
#include "audio/effects/DelayLine.h"

#include "audio/mixer/AudioOutput.h"

DelayLine::DelayLine() : sampleRate(Audio_GetOutputSampleRate()) {
    Resize(uint64_t(Audio_GetOutputChannels()), uint64_t(float(sampleRate) * 5.0f + 1.0f));
}

void DelayLine::Resize(uint64_t newChannels, uint64_t newFrames) {
    AudioBuffer::Resize(newChannels, newFrames);
    positions.assign(channels, 0);
}
