#pragma once

#include <cstdint>

// A parameter that glides linearly to a new target over a fixed number of frames (15 ms at
// 48 kHz), so a change of delay time or mix does not click.
struct RampedValue {
    float target = 0.0f;
    float current = 0.0f;
    float step = 0.0f;
    uint64_t remaining = 0;
    uint64_t length = 720;

    void SetTarget(float value) {
        target = value;
        remaining = length;
        step = (target - current) / float(length);
    }
    // Jumps to the target: how a value starts at construction.
    void Snap() {
        current = target;
        step = 0.0f;
        remaining = 0;
    }
    // The value of the next frame.
    float Next() {
        if (remaining > 0) {
            --remaining;
            current += step;
        } else {
            current = target;
            step = 0.0f;
        }
        return current;
    }
};
