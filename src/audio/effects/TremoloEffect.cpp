#include "audio/effects/TremoloEffect.h"

#include "audio/effects/EffectClamp.h"
#include "audio/effects/SlowSmoothing.h"
#include "audio/mixer/AudioOutput.h"

#include <algorithm>

namespace {

constexpr uint64_t kMaxChannels = 8;

float ClampIntensity(float value) { return Effect_Clamp(value, 0.0f, 1.0f); }

}  // namespace

TremoloEffect::TremoloEffect(const float* parameters)
    : intensity_(SlowSmoothing_Make(ClampIntensity(parameters[2]))) {
    for (WavetableLFO& lfo : lfos_) lfo.Init();
    SetBypass(parameters[0]);
    ApplyParameter(1, parameters[1]);
    ApplyParameter(3, parameters[3]);
    ApplyParameter(4, parameters[4]);
    const int32_t rate = Audio_GetOutputSampleRate();
    for (WavetableLFO& lfo : lfos_) lfo.SetSampleRate(rate);
}

void TremoloEffect::ApplyParameter(uint64_t index, float value) {
    switch (index) {
        case 1:
            for (WavetableLFO& lfo : lfos_) lfo.SetRate(Effect_Clamp(value, 0.0f, 20.0f));
            break;
        case 2: intensity_.target = ClampIntensity(value); break;
        case 3:
            // The odd channels (the right of each pair) run this far ahead of the even ones.
            for (uint64_t c = 1; c < kMaxChannels; c += 2) lfos_[c].SetOffset(Effect_Clamp(value, 0.0f, 1.0f));
            break;
        case 4: {
            // Clamped first, so the conversion to an integer stays in range.
            const int32_t shape = int32_t(Effect_Clamp(value, 0.0f, float(WAVETABLE_SHAPE_COUNT - 1)));
            for (WavetableLFO& lfo : lfos_) lfo.SetShape(shape);
            break;
        }
        default: AudioEffect::ApplyParameter(index, value); break;
    }
}

void TremoloEffect::Process(float* samples, uint64_t channels, uint64_t frames) {
    const uint64_t n = std::min(channels, kMaxChannels);
    for (uint64_t frame = 0; frame < frames; ++frame) {
        const float intensity = SlowSmoothing_Next(intensity_);
        float* at = samples + frame * channels;
        for (uint64_t c = 0; c < n; ++c) {
            // The oscillators run while bypassed too, so the channels stay in step.
            const float l = lfos_[c].Next();
            if (!bypass) at[c] = (1.0f - intensity) * at[c] + at[c] * l * intensity;
        }
    }
}
