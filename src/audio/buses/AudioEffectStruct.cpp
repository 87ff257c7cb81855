/*
 * Holds the values that scripts set on an effect and spreads them to the DSP instances made from
 * it. One struct may serve several bus slots: each slot gets an instance of its own from
 * CreateEffect, and the struct lists them all. Script writes pass through ParameterChanged, which
 * limits the value, stores it and posts it to each listed instance. Later instances are built from
 * the stored values, so they start out equal to the earlier ones. When the struct dies, it has the
 * graph clear its slots before it drops the list.
 */
#include "audio/buses/AudioEffectStruct.h"

#include "audio/buses/AudioBusManager.h"
#include "audio/effects/EQEffectStruct.h"
#include "audio/mixer/AudioOutput.h"
#include "runtime/code/VariableNames.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/ObjectServices.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <cmath>

namespace {

struct EffectClass {
    const char* name;
    const char* prototypeName;
};

// Indexed by type number.
constexpr EffectClass kClasses[AUDIO_EFFECT_TYPE_COUNT] = {
    {"BitcrusherEffect", "BitcrusherEffectPrototype"}, {"DelayEffect", "DelayEffectPrototype"},
    {"GainEffect", "GainEffectPrototype"},             {"HPF2Effect", "HPF2EffectPrototype"},
    {"LPF2Effect", "LPF2EffectPrototype"},             {"Reverb1Effect", "Reverb1EffectPrototype"},
    {"TremoloEffect", "TremoloEffectPrototype"},       {"PeakEQEffect", "PeakEQEffectPrototype"},
    {"HiShelfEffect", "HiShelfEffectPrototype"},       {"LoShelfEffect", "LoShelfEffectPrototype"},
    {"EQEffect", "EQEffectPrototype"},
};

// Each class's shared prototype, made with its first struct.
TVObjectBase* s_prototypes[AUDIO_EFFECT_TYPE_COUNT] = {};

// The types whose row 1 is a frequency, limited by half the output rate as well.
bool HasFrequencyRow(int32_t type) {
    return type == AUDIO_EFFECT_HPF2 || type == AUDIO_EFFECT_LPF2 || type == AUDIO_EFFECT_PEAK_EQ ||
           type == AUDIO_EFFECT_HI_SHELF || type == AUDIO_EFFECT_LO_SHELF;
}

float ScriptFloat(const RValue* value) {
    return Audio_ToFloat(Value_Kind(value) == VALUE_REAL ? value->real : Value_ToReal(value));
}

AudioEffectStruct* Self(TVObjectBase* self) { return static_cast<AudioEffectStruct*>(self); }

void GetType(TVObjectBase* self, RValue* value, int32_t) { Value_InitReal(value, Self(self)->type); }

void GetBypass(TVObjectBase* self, RValue* value, int32_t) {
    // Bypass is stored as 0 or 1 in row 0 like any other parameter, but scripts see a bool.
    Value_InitBool(value, Self(self)->parameters[0] != 0.0f);
}

void SetBypass(TVObjectBase* self, RValue* value, int32_t) {
    Self(self)->ParameterChanged(0, Value_ToBool(value) ? 1.0f : 0.0f);
}

// An accessor is not told which parameter it serves, so each row gets a function of its own
// through the template argument.
template <uint64_t kRow>
void GetRow(TVObjectBase* self, RValue* value, int32_t) {
    Value_InitReal(value, Self(self)->parameters[kRow]);
}

template <uint64_t kRow>
void SetRow(TVObjectBase* self, RValue* value, int32_t) {
    Self(self)->ParameterChanged(kRow, ScriptFloat(value));
}

// The accessors of rows 1 to 4, by row.
constexpr PropertyAccessor kRowGetters[] = {GetRow<1>, GetRow<2>, GetRow<3>, GetRow<4>};
// Row r uses entry r - 1. Four entries suffice because a type has at most five rows and row 0 is
// bypass; raising AUDIO_EFFECT_MAX_PARAMETERS means extending both arrays.
constexpr PropertyAccessor kRowSetters[] = {SetRow<1>, SetRow<2>, SetRow<3>, SetRow<4>};

}  // namespace

float Audio_ToFloat(double value) {
    // The limit is the largest float written as a double. Converting a double beyond the float
    // range is undefined in C++, so such values are cut off first: 1e39 gives 3.4028235e38. A NaN
    // fails both tests and stays a NaN.
    if (value > 3.4028234663852886e38) return 3.4028235e38f;
    if (value < -3.4028234663852886e38) return -3.4028235e38f;
    return float(value);
}

AudioEffectStruct::AudioEffectStruct(uint32_t effectType) : AudioEffectStruct(effectType, nullptr, 0) {}

AudioEffectStruct::AudioEffectStruct(uint32_t effectType, const PropertyTableEntry* extraMembers, int32_t extraCount)
    : TVObjectBase(0, VALUE_UNSET), type(int32_t(effectType)) {
    GC_RegisterObject(this);
    objectKind = OBJECT_KIND_AUDIO_EFFECT;
    const EffectParameterTable table = AudioEffect_GetParameterTable(effectType);
    // The type has no setter, since the prototype, the members and the size of the parameter array
    // are all chosen from it once.
    std::vector<PropertyTableEntry> members = {{"type", GetType, nullptr}, {"bypass", GetBypass, SetBypass}};
    // Starts at 1 because bypass is already listed above with its bool accessors.
    for (uint32_t row = 1; row < table.count; ++row)
        members.push_back({table.rows[row].name, kRowGetters[row - 1], kRowSetters[row - 1]});
    members.insert(members.end(), extraMembers, extraMembers + extraCount);
    // Nothing checks the number here, so it must be below AUDIO_EFFECT_TYPE_COUNT;
    // AudioEffectStruct_Create tests it before constructing.
    const EffectClass& names = kClasses[effectType];
    InitWithPrototype(&s_prototypes[effectType], names.name, names.prototypeName, members.data(), int32_t(members.size()));
    // The values start at 0, not at their defaults; AudioEffectStruct_Create fills them in
    // afterwards.
    parameters.resize(table.count);
}

AudioEffectStruct::~AudioEffectStruct() {
    if (!instances.empty()) {
        // Needed so that no slot in the graph keeps a pointer to this struct. Without a manager
        // there is no graph to clear.
        if (AudioBusManager* manager = AudioBusManager_Get()) manager->RemoveEffectFromBuses(this);
        instances.clear();
    }
}

void AudioEffectStruct::Free(bool keepSmallMap) {
    PreFree();
    FreeAndDelete(keepSmallMap, nullptr);
}

void AudioEffectStruct::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }

std::shared_ptr<AudioEffect> AudioEffectStruct::CreateEffect() {
    // The instance takes the current values in its constructor, so nothing has to be posted to it.
    // The result is null for the equaliser's number, and a null is not listed.
    std::shared_ptr<AudioEffect> instance = AudioEffect_Create(uint32_t(type), parameters.data());
    if (instance) instances.push_back(instance);
    return instance;
}

void AudioEffectStruct::ParameterChanged(uint64_t index, float value) {
    const EffectParameterTable table = GetParameterInfo();
    if (index >= table.count) return;
    const EffectParameterInfo& row = table.rows[index];
    if (index == 1 && HasFrequencyRow(type)) {
        // A digital signal carries frequencies only up to half its sample rate, so the lower of
        // the two limits counts. At 48000 Hz the row's 20000 applies; at 22050 Hz a cutoff of
        // 15000 is stored as 11025.
        const float top = std::min(row.max, float(Audio_GetOutputSampleRate()) * 0.5f);
        parameters[index] = row.min > value ? row.min : (value > top ? top : value);
        UpdateInstances(index, parameters[index]);
        return;
    }
    float stored = row.min > value ? row.min : (value > row.max ? row.max : value);
    // Rounding down after limiting stays in range because the integer rows have whole-number
    // limits. A bitcrusher factor of 20.7 becomes 20, and one of 150 becomes 100.
    if (row.integer) stored = std::floor(stored);
    parameters[index] = stored;
    UpdateInstances(index, stored);
}

EffectParameterTable AudioEffectStruct::GetParameterInfo() const { return AudioEffect_GetParameterTable(uint32_t(type)); }

void AudioEffectStruct::RemoveInstance(AudioEffect* instance) {
    auto found = std::find_if(instances.begin(), instances.end(),
                              [instance](const std::shared_ptr<AudioEffect>& entry) { return entry.get() == instance; });
    // Drops only the list's reference; the slot still holds its own until ReleaseSlot resets it.
    if (found != instances.end()) instances.erase(found);
}

void AudioEffectStruct::UpdateInstances(uint64_t index, float value) {
    // This only posts: each instance takes the value over when the mixer next drains it.
    for (const std::shared_ptr<AudioEffect>& instance : instances) instance->SetParameter(index, value);
}

float AudioEffectStruct::ReadInitialParameter(TVObjectBase* params, const char* name, float defaultValue) {
    // The member is looked up only once it is known to exist, because ScriptFloat reads through
    // the pointer it gets. The value returned is not yet limited to the row's range.
    if (!params || !params->HasMemberByName(name)) return defaultValue;
    return ScriptFloat(params->FindMember(Variable_Find(name)));
}

AudioEffectStruct* AudioEffectStruct_Create(uint32_t type, TVObjectBase* params) {
    if (type >= AUDIO_EFFECT_TYPE_COUNT) return nullptr;
    if (type == AUDIO_EFFECT_EQ) return new EQEffectStruct(params);
    auto* effect = new AudioEffectStruct(type);
    const EffectParameterTable table = effect->GetParameterInfo();
    for (uint32_t row = 0; row < table.count; ++row) {
        const float value = AudioEffectStruct::ReadInitialParameter(params, table.rows[row].name, table.rows[row].defaultValue);
        // Defaults take this path too, so they obey the sample-rate limit: at 8000 Hz the high
        // shelf's default of 5000 is stored as 4000. No instance exists yet, so nothing is posted.
        effect->ParameterChanged(row, value);
    }
    return effect;
}
