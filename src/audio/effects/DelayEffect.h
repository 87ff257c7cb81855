#pragma once

#include "audio/buses/AudioEffect.h"
#include "audio/effects/DelayLine.h"
#include "audio/effects/RampedValue.h"

// An interpolated delay line per channel with feedback (type 1). Parameters: 0 bypass, 1 time in
// seconds, 2 feedback, 3 mix; the last three glide.
class DelayEffect final : public AudioEffect {
public:
    explicit DelayEffect(const float* parameters);

    // A block with more channels than the line (the output layout grew after the effect was made)
    // delays the channels the line has and passes the others through.
    void Process(float* samples, uint64_t channels, uint64_t frames) override;

protected:
    void ApplyParameter(uint64_t index, float value) override;

private:
    RampedValue time_;
    RampedValue feedback_;
    RampedValue mix_;
    DelayLine line_;
};
