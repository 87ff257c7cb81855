#pragma once

#include <cstdint>

// An oscillator that reads one of five shared 512-entry wave tables (inverse ramp, ramp, sine,
// square, triangle) with linear interpolation. Values are in [0, 1]; the phase is in [0, 1).
class WavetableLFO {
public:
    // The defaults (48 kHz, inverse ramp, 1 Hz, no phase or offset; the increment waits for the
    // rate), and the tables built when they are not yet.
    void Init();
    // The value at the current phase, then one frame's step.
    float Next();
    void SetRate(float hertz);
    void SetSampleRate(int64_t rate);
    // Moves the phase by the change of offset.
    void SetOffset(float offset);
    void SetShape(int32_t shape);

    int64_t sampleRate = 48000;
    int32_t shape = 0;
    float rate = 1.0f;
    float phase = 0.0f;
    float increment = 0.0f;
    float offset = 0.0f;
};

inline constexpr int32_t WAVETABLE_SHAPE_COUNT = 5;
inline constexpr int32_t WAVETABLE_LENGTH = 512;
