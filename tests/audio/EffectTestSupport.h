#pragma once

#include "audio/buses/AudioEffect.h"

#include <cstdint>
#include <vector>

// Signals and a way to run an effect DSP on them directly, without a bus.

inline std::vector<float> Impulse(size_t samples) {
    std::vector<float> out(samples, 0.0f);
    out[0] = 1.0f;
    return out;
}

// Deterministic white noise in [-1, 1).
inline std::vector<float> Noise(size_t samples, uint32_t seed = 12345) {
    std::vector<float> out(samples);
    for (float& sample : out) {
        seed = seed * 1664525u + 1013904223u;
        sample = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
    }
    return out;
}

// The interleaved samples after one block through the effect.
inline std::vector<float> Processed(AudioEffect& effect, std::vector<float> samples, uint64_t channels = 1) {
    effect.Process(samples.data(), channels, samples.size() / channels);
    return samples;
}

// Posts a parameter and lets the effect take it, as the mixer does before a block.
inline void Apply(AudioEffect& effect, uint64_t index, float value) {
    effect.SetParameter(index, value);
    effect.DrainParameters();
}
