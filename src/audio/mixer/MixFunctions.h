#pragma once

#include <cstdint>

struct ALCdevice_struct;
struct MixerBuffer;
struct MixerSource;

// The per-source work of a block: reading a source's frames as float samples, resampled by linear
// interpolation with 14-bit fixed-point steps, and summing them into a bus with ramped gains. The
// inner loops run over plain stretches of frames so that the compiler can vectorise them; every
// sample comes out exactly as the per-frame rules give it.

// Whether the source plays its buffer's loop region.
bool Mixer_LoopsIn(const MixerSource* source, const MixerBuffer* buffer);

struct MixFunction {
    // Reads the source's data into out (channels interleaved) from its position on; answers the
    // frames produced, fewer than asked when the data ends. Reads the source only.
    int32_t (*read)(const MixerSource* source, uint32_t step, float* out, int32_t frames);
    // Every sample it produces is finite (integer formats), so a gain of 0 adds nothing.
    bool finite;
};

// The mix function for a layout; null when there is none (more than 2 channels, more than 4 bytes
// or an unhandled size).
const MixFunction* Mixer_FindMixFunction(int32_t channels, int32_t bytesPerSample);

// Sums the source samples into the destination, ramping each channel's gain from the previous
// block's value to the new one over rampLength frames.
void Mixer_RampMix(const ALCdevice_struct* device, int32_t sourceChannels, const float* source, bool finite,
                   int32_t outputChannels, float* destination, const float* previous, const float* gains,
                   int32_t rampLength, int32_t frames);
