#pragma once

#include "audio/buses/AudioEffect.h"
#include "audio/effects/RampedValue.h"
#include "audio/effects/ReverbFilters.h"

#include <memory>
#include <vector>

// A reverb of eight parallel damped combs into four allpasses per channel (type 5), odd channels
// tuned a little longer than even ones. Parameters: 0 bypass, 1 room size, 2 damp, 3 mix.
class Reverb1Effect final : public AudioEffect {
public:
    explicit Reverb1Effect(const float* parameters);

    void Process(float* samples, uint64_t channels, uint64_t frames) override;

protected:
    void ApplyParameter(uint64_t index, float value) override;

private:
    void SetRoomSize(float value);
    void SetDamp(float value);

    float roomFeedback_ = 0.0f;
    float damp_ = 0.0f;
    RampedValue mix_;
    std::vector<std::unique_ptr<CombFilter>> combs_;
    std::vector<std::unique_ptr<AllpassFilter>> allpasses_;
};
