/*
 * Adds a reverb tail by feeding each channel's quietened input to its own bank of parallel combs,
 * then passing their sum through allpasses in series. The filters sit in two flat lists grouped by
 * channel, which Process indexes by channel and position. Room size and damp are pushed into every
 * comb when they change, while mix glides per frame.
 */
#include "audio/effects/Reverb1Effect.h"

#include "audio/effects/EffectClamp.h"

#include <algorithm>

namespace {

constexpr uint64_t kMaxChannels = 8;
constexpr uint64_t kCombsPerChannel = 8;
constexpr uint64_t kAllpassesPerChannel = 4;

// Buffer lengths in samples, the same at every output rate: even channels, then odd ones.
constexpr uint64_t kCombSizes[2][kCombsPerChannel] = {{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617},
                                                      {1139, 1211, 1300, 1379, 1445, 1514, 1580, 1640}};
constexpr uint64_t kAllpassSizes[2][kAllpassesPerChannel] = {{556, 441, 341, 225}, {579, 464, 364, 248}};

// The input reaches the combs this much quieter: eight combs summed stay well below full scale.
constexpr float kInputScale = 0.015f;

}  // namespace

// The filters are built first because SetRoomSize and SetDamp write into combs that already exist.
// Memory for eight channels is made whatever the output layout, and Snap starts the mix at its
// value without a glide from zero.
Reverb1Effect::Reverb1Effect(const float* parameters) {
    for (uint64_t channel = 0; channel < kMaxChannels; ++channel) {
        for (const uint64_t size : kCombSizes[channel % 2]) combs_.push_back(std::make_unique<CombFilter>(size));
        for (const uint64_t size : kAllpassSizes[channel % 2])
            allpasses_.push_back(std::make_unique<AllpassFilter>(size));
    }
    SetBypass(parameters[0]);
    SetRoomSize(parameters[1]);
    SetDamp(parameters[2]);
    mix_.SetTarget(Effect_Clamp(parameters[3], 0.0f, 1.0f));
    mix_.Snap();
    for (const auto& allpass : allpasses_) allpass->feedback = 0.5f;
}

// Maps 0 to 1 onto a feedback of 0.7 to 0.98, so 0.5 gives 0.84 and even the largest room stays
// below 1.
void Reverb1Effect::SetRoomSize(float value) {
    roomFeedback_ = Effect_Clamp(value, 0.0f, 1.0f) * 0.28f + 0.7f;
    for (const auto& comb : combs_) comb->feedback = std::clamp(roomFeedback_, 0.0f, 1.0f);
}

// The two comb weights sum to 1: a full damp of 1 gives 0.4 and 0.6.
void Reverb1Effect::SetDamp(float value) {
    damp_ = Effect_Clamp(value, 0.0f, 1.0f) * 0.4f;
    for (const auto& comb : combs_) {
        comb->damp1 = std::clamp(damp_, 0.0f, 1.0f);
        comb->damp2 = 1.0f - comb->damp1;
    }
}

void Reverb1Effect::ApplyParameter(uint64_t index, float value) {
    switch (index) {
        case 1: SetRoomSize(value); break;
        case 2: SetDamp(value); break;
        case 3: mix_.SetTarget(Effect_Clamp(value, 0.0f, 1.0f)); break;
        default: AudioEffect::ApplyParameter(index, value); break;
    }
}

void Reverb1Effect::Process(float* samples, uint64_t channels, uint64_t frames) {
    const uint64_t n = std::min(channels, kMaxChannels);
    for (uint64_t frame = 0; frame < frames; ++frame) {
        const float m = mix_.Next();
        float* at = samples + frame * channels;
        for (uint64_t c = 0; c < n; ++c) {
            const float x = at[c];
            const float input = x * kInputScale;
            float acc = 0.0f;
            // Channel 2's comb 3 is entry 2 * 8 + 3 = 19, which holds only while the constructor
            // adds filters channel by channel. Channels past the eighth are left as they came in.
            for (uint64_t k = 0; k < kCombsPerChannel; ++k) acc += combs_[c * kCombsPerChannel + k]->Process(input);
            for (uint64_t k = 0; k < kAllpassesPerChannel; ++k)
                acc = allpasses_[c * kAllpassesPerChannel + k]->Process(acc);
            // Bypassed, the combs and allpasses keep running: the tail goes on underneath.
            if (!bypass) at[c] = (1.0f - m) * x + m * acc;
        }
    }
}
