/*
 * Reduces the sound's time and level detail. When the shared counter is zero, each channel
 * captures its gained input, and that value is rounded to a level and blended with the live input
 * until the next capture. Gain and mix advance once per frame, so all channels hear the same
 * setting.
 */
#include "audio/effects/BitcrusherEffect.h"

#include "audio/effects/EffectClamp.h"
#include "audio/effects/SlowSmoothing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint64_t kMaxChannels = 8;

float ClampGain(float value) { return Effect_Clamp(value, 0.0f, 3.4028235e38f); }
float ClampMix(float value) { return Effect_Clamp(value, 0.0f, 1.0f); }

}  // namespace

BitcrusherEffect::BitcrusherEffect(const float* parameters) : gain_(SlowSmoothing_Make(ClampGain(parameters[1]))) {
    SetBypass(parameters[0]);
    ApplyParameter(2, parameters[2]);
    ApplyParameter(3, parameters[3]);
    mix_.SetTarget(ClampMix(parameters[4]));
    mix_.Snap();
}

void BitcrusherEffect::ApplyParameter(uint64_t index, float value) {
    switch (index) {
        case 1: gain_.target = ClampGain(value); break;
        // Clamped first, so the conversions to integers stay in range.
        case 2: factor_ = int32_t(Effect_Clamp(value, 1.0f, 100.0f)); break;
        // At least 2 bits gives two or more levels, so the positive step (levels - 1) in Process
        // is never a zero divisor.
        case 3: resolution_ = int32_t(Effect_Clamp(value, 2.0f, 16.0f)); break;
        case 4: mix_.SetTarget(ClampMix(value)); break;
        default: AudioEffect::ApplyParameter(index, value); break;
    }
}

void BitcrusherEffect::Process(float* samples, uint64_t channels, uint64_t frames) {
    const uint64_t n = std::min(channels, kMaxChannels);
    // Positive values take the levels k / (levels - 1), negative ones -k / levels.
    const float levels = float(int32_t(std::pow(2.0, double(resolution_ - 1))));
    for (uint64_t frame = 0; frame < frames; ++frame) {
        const float gain = SlowSmoothing_Next(gain_);
        const float m = mix_.Next();
        float* at = samples + frame * channels;
        for (uint64_t c = 0; c < n; ++c) {
            const float x = at[c];
            if (counter_ == 0) held_[c] = std::clamp(gain * x, -1.0f, 1.0f);
            if (bypass) continue;
            // With 2 bits, levels is 2: a held 0.4 rounds to 0, while -0.4 becomes -0.5. Rounding
            // an already rounded value again leaves it on its level.
            const float step = held_[c] > 0.0f ? levels - 1.0f : levels;
            held_[c] = std::round(step * held_[c]) / step;
            at[c] = (1.0f - m) * x + m * held_[c];
        }
        // Advances once per frame, after all channels, and while bypassed too; the modulo also
        // brings the counter back in range after factor_ shrinks.
        counter_ = (counter_ + 1) % uint64_t(factor_);
    }
}
