#pragma once

#include <cmath>

// Motion runs in single precision, angles converted with this factor: doubles would snap and wrap
// differently.
inline constexpr float kMotionRadiansPerDegree = 3.1415927f / 180.0f;

// Values within 0.0001 of a whole number become that number, so that motion derived from other
// motion does not drift; ties round to even.
inline float Motion_Snap(float value) {
    const float whole = std::nearbyint(value);
    return std::fabs(value - whole) < 0.0001f ? whole : value;
}
