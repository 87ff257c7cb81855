#include "audio/effects/DelayEffect.h"

#include "audio/effects/EffectClamp.h"

#include <algorithm>

namespace {

// Each row's range, by parameter index.
constexpr float kMax[] = {1.0f, 5.0f, 1.0f, 1.0f};

}  // namespace

DelayEffect::DelayEffect(const float* parameters) {
    SetBypass(parameters[0]);
    ApplyParameter(1, parameters[1]);
    ApplyParameter(2, parameters[2]);
    ApplyParameter(3, parameters[3]);
    time_.Snap();
    feedback_.Snap();
    mix_.Snap();
}

void DelayEffect::ApplyParameter(uint64_t index, float value) {
    RampedValue* const ramps[] = {nullptr, &time_, &feedback_, &mix_};
    if (index == 0 || index > 3) {
        AudioEffect::ApplyParameter(index, value);
        return;
    }
    ramps[index]->SetTarget(Effect_Clamp(value, 0.0f, kMax[index]));
}

void DelayEffect::Process(float* samples, uint64_t channels, uint64_t frames) {
    const uint64_t n = std::min(channels, line_.channels);
    const uint64_t length = line_.frames;
    for (uint64_t frame = 0; frame < frames; ++frame) {
        const float t = time_.Next();
        const float g = feedback_.Next();
        const float m = mix_.Next();
        // The time is at most 5 s, so the delay in frames is shorter than the line.
        const float d = float(line_.sampleRate) * t;
        const uint64_t i = uint64_t(d);
        const float fraction = d - float(i);
        // The read indexes wrapped into the line in one step, whatever the distance.
        const uint64_t back = i % length;
        float* at = samples + frame * channels;
        for (uint64_t c = 0; c < n; ++c) {
            const float x = at[c];
            uint64_t& position = line_.positions[c];
            const uint64_t a = (position + length - back) % length;
            const uint64_t b = (a + length - 1) % length;
            const float e = line_.Get(c, a);
            const float y = e + (line_.Get(c, b) - e) * fraction;
            position = (position + 1) % length;
            line_.Set(c, position, x + g * y);
            // Bypassed, the line keeps running so the echo is there when the bypass ends.
            if (!bypass) at[c] = (1.0f - m) * x + m * y;
        }
    }
}
