#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// The DSP half of an audio effect: an object that the mixer thread runs on a bus buffer. The
// script half (AudioEffectStruct) hands parameter values over from the main thread.
//
// Hand-over: SetParameter (main thread) only posts the value into the instance's mailbox, one
// cell per parameter plus a bit mask of the cells written; the mixer thread drains the mailbox
// (DrainParameters) at the start of each block before it runs Process. A change therefore takes
// effect at the next block, the latest value wins, and coefficients are only ever recomputed on
// the mixer thread between blocks, so a filter never runs with half-updated ones.

enum AudioEffectType : uint32_t {
    AUDIO_EFFECT_BITCRUSHER = 0,
    AUDIO_EFFECT_DELAY = 1,
    AUDIO_EFFECT_GAIN = 2,
    AUDIO_EFFECT_HPF2 = 3,
    AUDIO_EFFECT_LPF2 = 4,
    AUDIO_EFFECT_REVERB1 = 5,
    AUDIO_EFFECT_TREMOLO = 6,
    AUDIO_EFFECT_PEAK_EQ = 7,
    AUDIO_EFFECT_HI_SHELF = 8,
    AUDIO_EFFECT_LO_SHELF = 9,
    AUDIO_EFFECT_EQ = 10,
};
inline constexpr uint32_t AUDIO_EFFECT_TYPE_COUNT = 11;

// One row of a type's parameter table.
struct EffectParameterInfo {
    const char* name;
    float min;
    float max;
    float defaultValue;
    bool integer;
};

// The most rows any type has.
inline constexpr uint32_t AUDIO_EFFECT_MAX_PARAMETERS = 5;

struct EffectParameterTable {
    const EffectParameterInfo* rows;
    uint32_t count;
};

// The type's table; an empty one for a number that is no type.
EffectParameterTable AudioEffect_GetParameterTable(uint32_t type);

class AudioEffect {
public:
    AudioEffect() = default;
    virtual ~AudioEffect() = default;
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Processes frames interleaved frames of channels channels in place. Mixer thread.
    virtual void Process(float* samples, uint64_t channels, uint64_t frames) = 0;

    // Posts a parameter value for the next block; an index the type does not have is ignored
    // when drained. Any thread but the mixer's.
    void SetParameter(uint64_t index, float value);
    // Applies the posted values. Mixer thread, before Process.
    void DrainParameters();

    // Index 0 of every type: true for any value other than 0 (a NaN too).
    void SetBypass(float value) { bypass = !(value == 0.0f); }

    bool bypass = false;

protected:
    // Takes one parameter into the DSP state. Mixer thread (or construction).
    virtual void ApplyParameter(uint64_t index, float value);

private:
    std::atomic<float> posted_[AUDIO_EFFECT_MAX_PARAMETERS] = {};
    std::atomic<uint32_t> postedMask_{0};
};

// A gain that follows its target with a one-pole smoothing step per frame.
struct SmoothedValue {
    float target = 1.0f;
    float oneMinusCoefficient = 0.0f;
    float coefficient = 0.0f;
    float current = 1.0f;
};

// The gain effect (type 2), also the gain of every bus.
class GainEffect final : public AudioEffect {
public:
    // The bus form: unit gain, not bypassed.
    GainEffect();
    // From a type's parameter values: bypass, gain.
    explicit GainEffect(const float* parameters);

    void Process(float* samples, uint64_t channels, uint64_t frames) override;

    float Target() const { return gain_.target; }

protected:
    void ApplyParameter(uint64_t index, float value) override;

private:
    SmoothedValue gain_;
};

// A new DSP object for types 0 to 9 built from the parameter values, null otherwise.
std::shared_ptr<AudioEffect> AudioEffect_Create(uint32_t type, const float* parameters);
