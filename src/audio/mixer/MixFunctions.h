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

// The reading and summing functions of one source layout (channels and sample size).
struct MixFunction;

// The mix function for a layout; null when there is none (more than 2 channels, more than 4 bytes
// or an unhandled size).
const MixFunction* Mixer_FindMixFunction(int32_t channels, int32_t bytesPerSample);

// Mixes the source's frames from its position on into the destination (output channels
// interleaved), each channel's gain ramping from the previous block's value to the new one over
// rampLength frames; answers the frames produced, fewer than asked when the data ends. Reads the
// source only; `scratch` holds a block of its samples.
int32_t Mixer_MixFrames(const ALCdevice_struct* device, const MixerSource* source, const MixFunction* mix,
                        uint32_t step, float* scratch, int32_t outputChannels, float* destination,
                        const float* previous, const float* gains, int32_t rampLength, int32_t frames);
