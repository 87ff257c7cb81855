/*
 * Exercises audio effect structs, the objects that hold an effect's parameters, and the instances
 * that buses make from them. The struct tests create one through Effect, write members and read
 * them back, which shows the value after clamping. ProcessOne sends a single sample through a bus
 * to show what the running instance does with those values. The last test drives a GainEffect
 * directly, without struct or bus, to pin down when a parameter write takes hold.
 */
#include "AudioTestSupport.h"

#include "audio/buses/AudioEffectStruct.h"
#include "runtime/objects/JSProperties.h"

#include <array>

namespace {

using AudioEffects = AudioTest;

// With null params the members take their defaults; an unknown type such as 11 gives null.
AudioEffectStruct* Effect(uint32_t type, TVObjectBase* params = nullptr) { return AudioEffectStruct_Create(type, params); }

// Takes the real field without looking at the kind, so a test that cares about the kind, as for
// bypass, calls ReadMember itself.
double Member(TVObjectBase* object, const char* name) {
    RValue value = ReadMember(object, name);
    return value.real;
}

TEST_F(AudioEffects, StructsOfEveryTypeHaveTheirClassMembersAndDefaults) {
    AudioEffectStruct* gain = Keep(Effect(AUDIO_EFFECT_GAIN));
    EXPECT_EQ(gain->objectKind, OBJECT_KIND_AUDIO_EFFECT);
    EXPECT_STREQ(gain->className, "GainEffect");
    EXPECT_STREQ(gain->prototype->className, "GainEffectPrototype");
    EXPECT_EQ(Member(gain, "type"), 2.0);
    EXPECT_EQ(Member(gain, "gain"), 0.5);
    const RValue bypass = ReadMember(gain, "bypass");
    EXPECT_EQ(Value_Kind(&bypass), uint32_t(VALUE_BOOL));
    EXPECT_EQ(bypass.real, 0.0);

    AudioEffectStruct* tremolo = Keep(Effect(AUDIO_EFFECT_TREMOLO));
    EXPECT_STREQ(tremolo->className, "TremoloEffect");
    EXPECT_EQ(Member(tremolo, "rate"), 5.0);
    EXPECT_EQ(Member(tremolo, "shape"), 0.0);
    AudioEffectStruct* eq = Keep(Effect(AUDIO_EFFECT_EQ));
    EXPECT_EQ(eq->parameters.size(), 1u);
    EXPECT_EQ(Effect(11), nullptr);
    // An EQ has a struct, but no instance can be made for it here, even from its own valid
    // parameters.
    EXPECT_EQ(AudioEffect_Create(AUDIO_EFFECT_EQ, eq->parameters.data()), nullptr);
}

TEST_F(AudioEffects, InitialValuesAndWritesAreClampedAndIntegerRowsFloored) {
    TVObjectBase* params = NewStruct();
    params->AddReal("factor", 2.9, PROPERTY_DATA_FLAGS);
    params->AddReal("bypass", 0.7, PROPERTY_DATA_FLAGS);
    params->AddReal("mix", 5.0, PROPERTY_DATA_FLAGS);
    // factor is an integer row, so 2.9 becomes 2, and mix is cut from 5.0 to its upper limit of
    // 1.0.
    AudioEffectStruct* crusher = Keep(Effect(AUDIO_EFFECT_BITCRUSHER, params));
    EXPECT_EQ(Member(crusher, "factor"), 2.0);
    EXPECT_EQ(ReadMember(crusher, "bypass").real, 0.0) << "0.7 in the params is floored";
    EXPECT_EQ(Member(crusher, "mix"), 1.0);
    EXPECT_EQ(Member(crusher, "resolution"), 8.0) << "a missing member takes the default";

    WriteMember(crusher, "factor", RealValue(500.0));
    EXPECT_EQ(Member(crusher, "factor"), 100.0);
    WriteMember(crusher, "bypass", RealValue(0.7));
    EXPECT_EQ(ReadMember(crusher, "bypass").real, 1.0) << "a written 0.7 is true";
    WriteMember(crusher, "gain", RealValue(1e300));
    // The limit is the largest float; widened to double it stays exact, so the values can be
    // compared with EQ.
    EXPECT_EQ(Member(crusher, "gain"), double(3.4028235e38f)) << "a number past the float range stays finite";
}

TEST_F(AudioEffects, CutoffIsLimitedByHalfTheOutputRate) {
    struct Case {
        int32_t rate;
        double stored;
    };
    // Half of 48000 is 24000, above the fixed limit, so 20000 is stored; half of 32000 is 16000,
    // which is lower and wins.
    for (const Case c : {Case{48000, 20000.0}, Case{32000, 16000.0}}) {
        device_->frequency = c.rate;
        AudioEffectStruct* filter = Keep(Effect(AUDIO_EFFECT_LPF2));
        WriteMember(filter, "cutoff", RealValue(30000.0));
        EXPECT_EQ(Member(filter, "cutoff"), c.stored) << c.rate;
        WriteMember(filter, "cutoff", RealValue(1.0));
        EXPECT_EQ(Member(filter, "cutoff"), 10.0);
    }
}

// One frame of ones through the bus: what the chain made of it.
float ProcessOne(AudioBus* bus) {
    bus->buffer.Resize(1, 1);
    // With an input of 1.0 the output equals the gain of the whole chain, so an empty chain gives
    // 1.0.
    bus->buffer.data[0] = 1.0f;
    bus->RunEffects(1, 1);
    return bus->buffer.data[0];
}

TEST_F(AudioEffects, AStructInTwoSlotsHasTwoInstancesThatBothFollowItsWrites) {
    AudioEffectStruct* gain = Keep(Effect(AUDIO_EFFECT_GAIN));
    AudioBus* first = NewBus();
    AudioBus* second = NewBus();
    first->SetEffect(0, gain);
    second->SetEffect(3, gain);
    ASSERT_EQ(gain->instances.size(), 2u);
    EXPECT_NE(gain->instances[0], gain->instances[1]);
    EXPECT_FLOAT_EQ(ProcessOne(first), 0.5f);

    // One write to the struct has to reach both instances; each bus shows it at its next
    // RunEffects.
    WriteMember(gain, "gain", RealValue(0.25));
    EXPECT_FLOAT_EQ(ProcessOne(first), 0.25f);
    EXPECT_FLOAT_EQ(ProcessOne(second), 0.25f);

    first->ClearEffect(0);
    EXPECT_EQ(gain->instances.size(), 1u);
    EXPECT_FLOAT_EQ(ProcessOne(first), 1.0f);
    EXPECT_FLOAT_EQ(ProcessOne(second), 0.25f) << "the other slot keeps its instance";
}

TEST_F(AudioEffects, AParameterWriteReachesTheInstanceOnlyAtTheNextBlock) {
    // Parameter 0 is bypass and 1 is the gain, so the effect starts active at a gain of 1.0.
    GainEffect effect(std::array<float, 2>{0.0f, 1.0f}.data());
    float sample = 1.0f;
    effect.SetParameter(1, 0.5f);
    effect.SetParameter(1, 0.125f);
    effect.Process(&sample, 1, 1);
    EXPECT_EQ(sample, 1.0f) << "nothing applies before the mixer drains the mailbox";
    effect.DrainParameters();
    // Process works in place, so the input has to be set again before the second pass.
    sample = 1.0f;
    effect.Process(&sample, 1, 1);
    EXPECT_FLOAT_EQ(sample, 0.125f) << "the latest value wins";
    // A NaN written to bypass counts as on.
    effect.SetParameter(0, NAN);
    effect.DrainParameters();
    EXPECT_TRUE(effect.bypass);
}

}  // namespace
