#pragma once

#include "audio/buses/AudioEffect.h"
#include "audio/effects/RampedValue.h"

// Sample-and-hold plus quantisation (type 0). Parameters: 0 bypass, 1 gain, 2 factor (frames each
// held value lasts), 3 resolution (bits), 4 mix.
class BitcrusherEffect final : public AudioEffect {
public:
    explicit BitcrusherEffect(const float* parameters);

    void Process(float* samples, uint64_t channels, uint64_t frames) override;

protected:
    void ApplyParameter(uint64_t index, float value) override;

private:
    SmoothedValue gain_;
    int32_t factor_ = 1;
    int32_t resolution_ = 2;
    RampedValue mix_;
    float held_[8] = {};
    uint64_t counter_ = 0;
};
