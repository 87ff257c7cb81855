#pragma once

#include "audio/buses/AudioEffect.h"
#include "audio/mixer/AudioBuffer.h"

#include <memory>

inline constexpr uint32_t EQ_BAND_COUNT = 8;

// The eight-band equaliser: a high-pass, a low shelf, four peaks, a high shelf and a low-pass run
// one after another. The band instances belong to the band structs (whose member writes reach
// them); the equaliser only looks them up, so a band whose struct is gone is skipped.
class EQEffect final : public AudioEffect {
public:
    explicit EQEffect(float bypassValue) { SetBypass(bypassValue); }

    void Process(float* samples, uint64_t channels, uint64_t frames) override;

    std::weak_ptr<AudioEffect> bands[EQ_BAND_COUNT];
    // The block as it came in, put back when the equaliser is bypassed.
    AudioBuffer dry;
};
