#pragma once

#include "audio/buses/AudioEffectStruct.h"
#include "audio/effects/EQEffect.h"

// The equaliser's struct (type 10): its own parameter is only bypass; its eight read-only members
// locut, loshelf, eq1 to eq4, hishelf and hicut are band structs of their own types, through whose
// members scripts change the running equaliser's bands.
class EQEffectStruct final : public AudioEffectStruct {
public:
    // Bands from params' band members (any that holds a struct), the others at the equaliser's
    // own settings; params may be null.
    explicit EQEffectStruct(TVObjectBase* params);

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    std::shared_ptr<AudioEffect> CreateEffect() override;

    AudioEffectStruct* bands[EQ_BAND_COUNT] = {};
};
