#pragma once

#include <cstdint>

// The reverb's building blocks, each with a fixed-length buffer of its own allocated at
// construction: a feedback comb with a one-pole low-pass in its loop, and an allpass.

class CombFilter {
public:
    explicit CombFilter(uint64_t size);
    ~CombFilter();
    CombFilter(const CombFilter&) = delete;
    CombFilter& operator=(const CombFilter&) = delete;

    // One sample in, the sample from one buffer length ago out.
    float Process(float input) {
        const float out = buffer_[index_];
        filterStore_ = out * damp2 + filterStore_ * damp1;
        buffer_[index_] = input + filterStore_ * feedback;
        index_ = (index_ + 1) % size_;
        return out;
    }

    float damp1 = 0.0f;
    float damp2 = 0.0f;
    float feedback = 0.0f;

private:
    float filterStore_ = 0.0f;
    float* buffer_;
    uint64_t index_ = 0;
    uint64_t size_;
};

class AllpassFilter {
public:
    explicit AllpassFilter(uint64_t size);
    ~AllpassFilter();
    AllpassFilter(const AllpassFilter&) = delete;
    AllpassFilter& operator=(const AllpassFilter&) = delete;

    float Process(float input) {
        const float b = buffer_[index_];
        buffer_[index_] = input + b * feedback;
        index_ = (index_ + 1) % size_;
        return b - input;
    }

    float feedback = 0.0f;

private:
    float* buffer_;
    uint64_t index_ = 0;
    uint64_t size_;
};
