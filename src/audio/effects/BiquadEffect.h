#pragma once

#include "audio/buses/AudioEffect.h"

// The common half of the second-order filters: parameters, normalised coefficients and per-channel
// memory for up to 8 channels (7.1). Each type supplies only its coefficient formulas.
//
// Parameters: 0 bypass, 1 frequency in hertz, 2 q, 3 linear gain (the peak and shelves only).
class BiquadEffect : public AudioEffect {
public:
    void Process(float* samples, uint64_t channels, uint64_t frames) override;

    // The coefficients before normalisation (each is divided by a0).
    struct Coefficients {
        float a0, b0, b1, b2, a1, a2;
    };

    float frequency = 0.0f;
    float q = 1.0f;
    float gain = 1.0f;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

protected:
    explicit BiquadEffect(bool hasGain) : hasGain_(hasGain) {}
    // Takes the struct's values: bypass, frequency, q and, for the gain types, gain. Called by each
    // type's constructor, where the coefficient formulas are its own.
    void Construct(const float* parameters);

    void ApplyParameter(uint64_t index, float value) override;
    // The type's formulas at w = 2 pi f / rate.
    virtual Coefficients Compute(float w) const = 0;

private:
    void Recompute();

    bool hasGain_;
    float x1_[8] = {}, x2_[8] = {}, y1_[8] = {}, y2_[8] = {};
};
