#pragma once

#include <cstdint>

// A gain that moves linearly to a target over a number of milliseconds of the audio clock. Sounds,
// voices and audio groups each hold one; the audio tick advances them. Main thread only.
struct AudioGainRamp {
    float current = 1.0f;
    float start = 1.0f;
    float target = 1.0f;
    float delta = 0.0f;
    int64_t startTime = 0;
    int64_t endTime = 0;
    float inverseDuration = 0.0f;

    static void Init(AudioGainRamp* ramp, float value);
    static float Get(const AudioGainRamp* ramp) { return ramp->current; }
    // 0 ms or less jumps at once; a ramp set while running starts from its current value.
    static void Set(AudioGainRamp* ramp, float target, double ms);
    static void Update(AudioGainRamp* ramp);
};
