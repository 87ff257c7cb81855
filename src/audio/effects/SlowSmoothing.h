#pragma once

#include "audio/buses/AudioEffect.h"

#include <cmath>

// A one-pole smoother whose time constant is 720 frames (15 ms at 48 kHz): the bitcrusher's gain
// and the tremolo's intensity, which glide instead of jumping.
inline SmoothedValue SlowSmoothing_Make(float value) {
    // e^(-2*pi/720), the exponent taken as a float.
    static const float kCoefficient = std::exp(-0.0087266462f);
    SmoothedValue smoothed;
    smoothed.target = smoothed.current = value;
    smoothed.coefficient = kCoefficient;
    smoothed.oneMinusCoefficient = 1.0f - kCoefficient;
    return smoothed;
}

// One frame's step towards the target.
inline float SlowSmoothing_Next(SmoothedValue& value) {
    value.current = value.coefficient * value.current + value.oneMinusCoefficient * value.target;
    return value.current;
}
