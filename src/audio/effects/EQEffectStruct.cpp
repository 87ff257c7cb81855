#include "audio/effects/EQEffectStruct.h"

#include "runtime/code/VariableNames.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Value.h"

#include <cmath>

namespace {

// Row indexes of the band types.
constexpr uint64_t kFrequencyRow = 1;
constexpr uint64_t kQRow = 2;
constexpr uint64_t kGainRow = 3;

// How the equaliser sets up a band that its params struct does not give: the frequency, then q
// (the cuts) or the gain in decibels, which differs between no params at all (an audible preset)
// and params that name other bands (flat).
struct BandSetting {
    const char* name;
    uint32_t type;
    float frequency;
    bool setsQ;
    double decibelsWithoutParams;
    double decibelsWithParams;
};

constexpr BandSetting kBands[EQ_BAND_COUNT] = {
    {"locut", AUDIO_EFFECT_HPF2, 10.0f, true, 0.0, 0.0},
    {"loshelf", AUDIO_EFFECT_LO_SHELF, 200.0f, false, 12.0, 0.0},
    {"eq1", AUDIO_EFFECT_PEAK_EQ, 500.0f, false, -24.0, 0.0},
    {"eq2", AUDIO_EFFECT_PEAK_EQ, 1000.0f, false, 0.0, 0.0},
    {"eq3", AUDIO_EFFECT_PEAK_EQ, 2000.0f, false, 0.0, 0.0},
    {"eq4", AUDIO_EFFECT_PEAK_EQ, 3000.0f, false, 0.0, 0.0},
    {"hishelf", AUDIO_EFFECT_HI_SHELF, 5000.0f, false, 18.0, 0.0},
    // The low-pass table's maximum; the frequency row's clamp then limits it to half the output rate.
    {"hicut", AUDIO_EFFECT_LPF2, 20000.0f, true, 0.0, 0.0},
};

template <uint32_t kBand>
void GetBand(TVObjectBase* self, RValue* value, int32_t) {
    Value_InitObject(value, static_cast<EQEffectStruct*>(self)->bands[kBand]);
}

// Read-only: scripts change a band through the band struct's own members.
constexpr PropertyTableEntry kBandMembers[EQ_BAND_COUNT] = {
    {kBands[0].name, GetBand<0>, nullptr}, {kBands[1].name, GetBand<1>, nullptr},
    {kBands[2].name, GetBand<2>, nullptr}, {kBands[3].name, GetBand<3>, nullptr},
    {kBands[4].name, GetBand<4>, nullptr}, {kBands[5].name, GetBand<5>, nullptr},
    {kBands[6].name, GetBand<6>, nullptr}, {kBands[7].name, GetBand<7>, nullptr},
};

// The struct params gives for the band, or null when the member is missing or holds no struct.
TVObjectBase* BandParams(TVObjectBase* params, const char* name) {
    if (!params || !params->HasMemberByName(name)) return nullptr;
    const RValue* value = params->FindMember(Variable_Find(name));
    return value && Value_Kind(value) == VALUE_OBJECT ? value->object : nullptr;
}

}  // namespace

EQEffectStruct::EQEffectStruct(TVObjectBase* params)
    : AudioEffectStruct(AUDIO_EFFECT_EQ, kBandMembers, int32_t(EQ_BAND_COUNT)) {
    ParameterChanged(0, ReadInitialParameter(params, "bypass", 0.0f));
    for (uint32_t i = 0; i < EQ_BAND_COUNT; ++i) {
        const BandSetting& setting = kBands[i];
        TVObjectBase* given = BandParams(params, setting.name);
        AudioEffectStruct* band = AudioEffectStruct_Create(setting.type, given);
        if (!given) {
            band->ParameterChanged(kFrequencyRow, setting.frequency);
            if (setting.setsQ) {
                band->ParameterChanged(kQRow, 1.0f);
            } else {
                const double decibels = params ? setting.decibelsWithParams : setting.decibelsWithoutParams;
                band->ParameterChanged(kGainRow, float(std::pow(10.0, decibels / 20.0)));
            }
        }
        bands[i] = band;
        GC_WriteBarrier(this, band);
    }
}

bool EQEffectStruct::Mark(uint32_t* bitmap, int32_t bits) {
    if (!AudioEffectStruct::Mark(bitmap, bits)) return false;
    for (AudioEffectStruct* band : bands) {
        if (band) band->Mark(bitmap, bits);
    }
    return true;
}

std::shared_ptr<AudioEffect> EQEffectStruct::CreateEffect() {
    auto instance = std::make_shared<EQEffect>(parameters[0]);
    instances.push_back(instance);
    for (uint32_t i = 0; i < EQ_BAND_COUNT; ++i) instance->bands[i] = bands[i]->CreateEffect();
    return instance;
}
