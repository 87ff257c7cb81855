/*
 * Defines the parameters and constructors of the effect types, the mailbox that carries values to
 * the mixer thread, and the gain effect. Tables and constructors are looked up by type number, so
 * their order must match AudioEffectType. A value posted by SetParameter waits in its cell until
 * DrainParameters hands it to the virtual ApplyParameter on the mixer thread. Subclasses pass on
 * the indices they do not handle to the base, which knows only bypass.
 */
#include "audio/buses/AudioEffect.h"

#include "audio/effects/BitcrusherEffect.h"
#include "audio/effects/DelayEffect.h"
#include "audio/effects/FilterEffects.h"
#include "audio/effects/Reverb1Effect.h"
#include "audio/effects/TremoloEffect.h"

#include <cmath>
#include <iterator>

namespace {

constexpr float kMaxFloat = 3.4028235e38f;

// One-pole smoothing coefficient of the gain: e^(-2*pi*200/48000), the exponent taken as a float.
const float kGainCoefficient = std::exp(-0.0261799376f);

// Has to be row 0 of every table, because AudioEffect::ApplyParameter takes index 0 as bypass for
// all types. A row's position is the index used by SetParameter and by the constructors' parameter
// array, so reordering rows changes what a posted value means.
#define BYPASS_ROW {"bypass", 0.0f, 1.0f, 0.0f, true}
constexpr EffectParameterInfo kBitcrusherRows[] = {
    BYPASS_ROW, {"gain", 0.0f, kMaxFloat, 1.0f, false}, {"factor", 1.0f, 100.0f, 20.0f, true},
    {"resolution", 2.0f, 16.0f, 8.0f, true}, {"mix", 0.0f, 1.0f, 0.8f, false}};
constexpr EffectParameterInfo kDelayRows[] = {
    BYPASS_ROW, {"time", 0.0f, 5.0f, 0.2f, false}, {"feedback", 0.0f, 1.0f, 0.5f, false}, {"mix", 0.0f, 1.0f, 0.35f, false}};
constexpr EffectParameterInfo kGainRows[] = {BYPASS_ROW, {"gain", 0.0f, kMaxFloat, 0.5f, false}};
constexpr EffectParameterInfo kHPF2Rows[] = {
    BYPASS_ROW, {"cutoff", 10.0f, 20000.0f, 1500.0f, false}, {"q", 1.0f, 100.0f, 1.5f, false}};
constexpr EffectParameterInfo kLPF2Rows[] = {
    BYPASS_ROW, {"cutoff", 10.0f, 20000.0f, 500.0f, false}, {"q", 1.0f, 100.0f, 1.5f, false}};
constexpr EffectParameterInfo kReverb1Rows[] = {
    BYPASS_ROW, {"size", 0.0f, 1.0f, 0.7f, false}, {"damp", 0.0f, 1.0f, 0.1f, false}, {"mix", 0.0f, 1.0f, 0.35f, false}};
constexpr EffectParameterInfo kTremoloRows[] = {
    BYPASS_ROW, {"rate", 0.0f, 20.0f, 5.0f, false}, {"intensity", 0.0f, 1.0f, 1.0f, false},
    {"offset", 0.0f, 1.0f, 0.0f, false}, {"shape", 0.0f, 4.0f, 0.0f, true}};
constexpr EffectParameterInfo kPeakEQRows[] = {
    BYPASS_ROW, {"freq", 10.0f, 20000.0f, 1500.0f, false}, {"q", 1.0f, 100.0f, 1.0f, false},
    {"gain", 0.000001f, kMaxFloat, 0.01f, false}};
constexpr EffectParameterInfo kHiShelfRows[] = {
    BYPASS_ROW, {"freq", 10.0f, 20000.0f, 5000.0f, false}, {"q", 1.0f, 100.0f, 1.0f, false},
    {"gain", 0.000001f, kMaxFloat, 0.01f, false}};
constexpr EffectParameterInfo kLoShelfRows[] = {
    BYPASS_ROW, {"freq", 10.0f, 20000.0f, 500.0f, false}, {"q", 1.0f, 100.0f, 1.0f, false},
    {"gain", 0.000001f, kMaxFloat, 0.01f, false}};
constexpr EffectParameterInfo kEQRows[] = {BYPASS_ROW};
#undef BYPASS_ROW

template <size_t kCount>
constexpr EffectParameterTable Table(const EffectParameterInfo (&rows)[kCount]) {
    // The count is deduced from the array itself, so it follows when a row is added to a table.
    return {rows, uint32_t(kCount)};
}

// Indexed by type number.
const EffectParameterTable kTables[AUDIO_EFFECT_TYPE_COUNT] = {
    Table(kBitcrusherRows), Table(kDelayRows), Table(kGainRows),     Table(kHPF2Rows),
    Table(kLPF2Rows),       Table(kReverb1Rows), Table(kTremoloRows), Table(kPeakEQRows),
    Table(kHiShelfRows),    Table(kLoShelfRows), Table(kEQRows),
};

// A NaN gain would turn the whole bus into NaNs: it counts as 0.
float ClampGain(float value) { return !(value >= 0.0f) ? 0.0f : (value > kMaxFloat ? kMaxFloat : value); }

template <class Effect>
std::shared_ptr<AudioEffect> Make(const float* parameters) {
    // Wrapping make_shared in a plain function gives every class the same signature, which lets
    // the factory table hold function pointers.
    return std::make_shared<Effect>(parameters);
}

// The DSP constructors of types 0 to 9, by type number; the equaliser's struct makes its own.
using EffectFactory = std::shared_ptr<AudioEffect> (*)(const float* parameters);
constexpr EffectFactory kFactories[AUDIO_EFFECT_EQ] = {
    Make<BitcrusherEffect>, Make<DelayEffect>,   Make<GainEffect>,    Make<HPF2Effect>,    Make<LPF2Effect>,
    Make<Reverb1Effect>,    Make<TremoloEffect>, Make<PeakEQEffect>, Make<HiShelfEffect>, Make<LoShelfEffect>,
};

}  // namespace

EffectParameterTable AudioEffect_GetParameterTable(uint32_t type) {
    // With a count of 0, loops over the rows do nothing and ParameterChanged turns down every
    // index.
    return type < AUDIO_EFFECT_TYPE_COUNT ? kTables[type] : EffectParameterTable{nullptr, 0};
}

void AudioEffect::SetParameter(uint64_t index, float value) {
    if (index >= AUDIO_EFFECT_MAX_PARAMETERS) return;
    // The value must be stored before its bit is set. In the other order the mixer could take the
    // bit, read the old value and miss the new one. Index 3, for example, writes cell 3 and then
    // sets bit value 8.
    posted_[index].store(value, std::memory_order_relaxed);
    postedMask_.fetch_or(1u << index, std::memory_order_release);
}

void AudioEffect::DrainParameters() {
    // Reads and clears the mask in one step, so a bit set later waits for the next drain. A mask
    // of 10 (binary 1010) applies indices 1 and 3. If a cell is rewritten between the exchange and
    // its load, the newer value is used now and merely applied again next time.
    uint32_t mask = postedMask_.exchange(0, std::memory_order_acquire);
    for (uint32_t index = 0; mask; ++index, mask >>= 1) {
        if (mask & 1u) ApplyParameter(index, posted_[index].load(std::memory_order_relaxed));
    }
}

void AudioEffect::ApplyParameter(uint64_t index, float value) {
    if (index == 0) SetBypass(value);
}

GainEffect::GainEffect() {
    // The two weights, about 0.974 and 0.026, add up to 1, so the smoothing step itself adds no
    // gain.
    gain_.coefficient = kGainCoefficient;
    gain_.oneMinusCoefficient = 1.0f - kGainCoefficient;
}

GainEffect::GainEffect(const float* parameters) : GainEffect() {
    SetBypass(parameters[0]);
    // Setting both makes a new effect start at its given gain instead of gliding there from 1.
    gain_.target = gain_.current = ClampGain(parameters[1]);
}

void GainEffect::Process(float* samples, uint64_t channels, uint64_t frames) {
    for (uint64_t frame = 0; frame < frames; ++frame) {
        // Stands before the bypass test, so the gain state advances in bypassed frames too.
        gain_.current = gain_.oneMinusCoefficient * gain_.target + gain_.coefficient * gain_.current;
        if (bypass) continue;
        // Frame 3 of a stereo buffer starts at sample 6; all channels of a frame share one gain
        // value.
        float* at = samples + frame * channels;
        for (uint64_t channel = 0; channel < channels; ++channel) at[channel] *= gain_.current;
    }
}

void GainEffect::ApplyParameter(uint64_t index, float value) {
    if (index == 1) {
        gain_.target = gain_.current = ClampGain(value);
    } else {
        AudioEffect::ApplyParameter(index, value);
    }
}

std::shared_ptr<AudioEffect> AudioEffect_Create(uint32_t type, const float* parameters) {
    // The equaliser's number is the first one without a factory, so callers must expect null for
    // it, as CreateEffect does. The array must hold one value per row of the type's table.
    return type < AUDIO_EFFECT_EQ ? kFactories[type](parameters) : nullptr;
}
