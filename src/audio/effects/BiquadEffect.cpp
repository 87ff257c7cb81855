#include "audio/effects/BiquadEffect.h"

#include "audio/effects/EffectClamp.h"
#include "audio/mixer/AudioOutput.h"

#include <algorithm>

namespace {

constexpr uint64_t kMaxChannels = 8;
constexpr float kMinFrequency = 10.0f;
constexpr float kMaxFrequency = 20000.0f;
constexpr float kMinGain = 0.000001f;
constexpr float kMaxGain = 3.4028235e38f;

// The frequency row's limit: half the output rate, and never above 20 kHz.
float ClampFrequency(float value) {
    return Effect_Clamp(value, kMinFrequency, std::min(kMaxFrequency, float(Audio_GetOutputSampleRate()) * 0.5f));
}

}  // namespace

void BiquadEffect::Construct(const float* parameters) {
    SetBypass(parameters[0]);
    ApplyParameter(1, parameters[1]);
    ApplyParameter(2, parameters[2]);
    if (hasGain_) ApplyParameter(3, parameters[3]);
}

void BiquadEffect::ApplyParameter(uint64_t index, float value) {
    switch (index) {
        case 1: frequency = ClampFrequency(value); break;
        case 2: q = Effect_Clamp(value, 1.0f, 100.0f); break;
        case 3:
            if (!hasGain_) return;
            gain = Effect_Clamp(value, kMinGain, kMaxGain);
            break;
        default: AudioEffect::ApplyParameter(index, value); return;
    }
    Recompute();
}

void BiquadEffect::Recompute() {
    const float rate = float(Audio_GetOutputSampleRate());
    // At exactly half the rate sin w is 0 or slightly negative in single precision, which puts the
    // poles of the low-pass, peak and shelves on or outside the unit circle: the filter then grows
    // without bound. The formulas see the frequency just below that point; the stored value keeps
    // what scripts wrote.
    const float limited = std::min(frequency, rate * 0.499f);
    const Coefficients c = Compute(limited * 6.2831855f / rate);
    b0 = c.b0 / c.a0;
    b1 = c.b1 / c.a0;
    b2 = c.b2 / c.a0;
    a1 = c.a1 / c.a0;
    a2 = c.a2 / c.a0;
}

void BiquadEffect::Process(float* samples, uint64_t channels, uint64_t frames) {
    const uint64_t n = std::min(channels, kMaxChannels);
    for (uint64_t frame = 0; frame < frames; ++frame) {
        float* at = samples + frame * channels;
        for (uint64_t c = 0; c < n; ++c) {
            const float x = at[c];
            // Each delayed input paired with its delayed output: where numerator and denominator are
            // equal (a peak of unit gain) the pairs cancel exactly and the sample passes unchanged.
            const float y = b0 * x + (b1 * x1_[c] - a1 * y1_[c]) + (b2 * x2_[c] - a2 * y2_[c]);
            x2_[c] = x1_[c];
            x1_[c] = x;
            y2_[c] = y1_[c];
            y1_[c] = y;
            // Bypassed, the memory still follows the input, so switching back does not click.
            if (!bypass) at[c] = y;
        }
    }
}
