#pragma once

#include "audio/buses/AudioEffect.h"
#include "audio/effects/WavetableLFO.h"

// Amplitude modulation by an oscillator per channel (type 6). Parameters: 0 bypass, 1 rate in
// hertz, 2 intensity, 3 offset of the odd channels' oscillators, 4 shape.
class TremoloEffect final : public AudioEffect {
public:
    explicit TremoloEffect(const float* parameters);

    void Process(float* samples, uint64_t channels, uint64_t frames) override;

protected:
    void ApplyParameter(uint64_t index, float value) override;

private:
    SmoothedValue intensity_;
    WavetableLFO lfos_[8];
};
