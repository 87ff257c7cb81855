/*
 * Tests audio buses from three sides: the members a script reads and writes, the manager's lists
 * of buses and emitters, and the samples that come out of the mixer. Most sound tests play a
 * constant level on an emitter, route it to a bus and compare the mixed floats with the level
 * times the expected gain. CountingStruct shows whether a bus runs its effects at all. CollectBus
 * plays the collector's part, first in a fixed order and at the end while another thread mixes.
 */
#include "AudioTestSupport.h"
#include "runtime/ReportCapture.h"

#include "audio/buses/AudioEffectStruct.h"
#include "audio/AudioEngine.h"
#include "audio/Emitter.h"
#include "audio/Voice.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/gc/GCDeferredList.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include <thread>

namespace {

// Four voice slots with their sources, for voices on emitters.
class AudioBuses : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // One source for each slot that the threaded test uses, 0 to 3.
        Audio_CreateSources(4);
    }
};

// An effect that counts the blocks it processed.
class CountingEffect final : public AudioEffect {
public:
    // Borrows the counter, so its owner has to outlive the effect.
    explicit CountingEffect(std::atomic<int32_t>* runs) : runs_(runs) {}
    void Process(float*, uint64_t, uint64_t) override { ++*runs_; }

private:
    std::atomic<int32_t>* runs_;
};

// An effect struct whose instances all count into its own runs, so the count stays readable
// whichever instance a slot holds.
class CountingStruct final : public AudioEffectStruct {
public:
    CountingStruct() : AudioEffectStruct(AUDIO_EFFECT_GAIN) {}
    std::shared_ptr<AudioEffect> CreateEffect() override {
        auto effect = std::make_shared<CountingEffect>(&runs);
        // The list of instances belongs to the base struct; an override of CreateEffect has to
        // enter its effect there itself.
        instances.push_back(effect);
        return effect;
    }
    std::atomic<int32_t> runs{0};
};

// A second of a constant 16-bit mono level.
struct Level {
    explicit Level(int16_t value) : samples(48000, value) {}
    std::vector<int16_t> samples;
};

// A voice on the emitter in the slot, whose source plays the level (the test keeps both).
int32_t PlayOnEmitter(CEmitter& emitter, CNoise& voice, const Level& level, int32_t slot = 0) {
    voice.sourceSlot = slot;
    voice.active = true;
    CEmitter::AddVoice(&emitter, &voice);
    int32_t buffer = 0;
    alGenBuffers(1, &buffer);
    // 48000 samples of two bytes are 96000 bytes, one second at 48000 Hz.
    alBufferData(buffer, AL_FORMAT_MONO16, level.samples.data(), 96000, 48000);
    const int32_t source = voice.Source();
    alSourcei(source, AL_BUFFER, buffer);
    // Keeps panning out of the result, so that a level of 1000 can be compared directly with 1000
    // / 32768.
    alSourcei(source, AL_SOURCE_UNPANNED, 1);
    alSourcePlay(source);
    return source;
}

RValue StructValue(TVObjectBase* object) {
    RValue value;
    Value_InitObject(&value, object);
    return value;
}

RValue Undefined() {
    RValue value;
    Value_InitUnset(&value);
    // Undefined is what clears an effect slot; an unset value is a different kind, so it is set by
    // hand here.
    value.kind = VALUE_UNDEFINED;
    return value;
}

TEST_F(AudioBuses, EffectsReadAsAFreshArrayAndAreWrittenByElementOnly) {
    AudioBus* bus = NewBus();
    AudioEffectStruct* gain = Keep(AudioEffectStruct_Create(AUDIO_EFFECT_GAIN, nullptr));
    WriteMember(bus, "effects", StructValue(gain), 2);
    RValue first = ReadMember(bus, "effects");
    RValue second = ReadMember(bus, "effects");
    ASSERT_EQ(Value_Kind(&first), uint32_t(VALUE_ARRAY));
    // Two reads give two arrays, so a script that changes the array it read does not change the
    // bus.
    EXPECT_NE(first.array, second.array);
    ASSERT_EQ(first.array->length, 8);
    EXPECT_EQ(first.array->items[2].object, gain);
    EXPECT_EQ(Value_Kind(&first.array->items[0]), uint32_t(VALUE_UNDEFINED));
    // Each read handed over an array of its own, which the test has to free.
    Value_Free(&first);
    Value_Free(&second);

    ReportCapture capture;
    TVObjectBase* plain = NewStruct();
    struct Case {
        const char* name;
        bool write;
        int32_t index;
        RValue value;
        const char* report;
    };
    // Slot 2 holds the gain struct beforehand, and each case must leave it there and add exactly
    // one report. Elements run from 0 to 7, so 8 is the first index past the end.
    // PROPERTY_NO_INDEX means the whole member, while -1 is an element index out of range.
    const Case cases[] = {
        {"whole write", true, PROPERTY_NO_INDEX, StructValue(gain), "Cannot overwrite AudioBus.effects - access elements by index."},
        {"read element 8", false, 8, Undefined(), "Invalid index 8 for array of size 8."},
        {"write element -1", true, -1, StructValue(gain), "Invalid index -1 for array of size 8."},
        {"a number", true, 2, RealValue(3), "Elements in AudioBus.effects must be either an AudioEffect struct or undefined."},
        {"a plain struct", true, 2, StructValue(plain), "Elements in AudioBus.effects must be either an AudioEffect struct or undefined."},
    };
    for (const Case& c : cases) {
        // Counted anew for each case, so that a missing or doubled report shows up at the case
        // that caused it.
        const size_t before = capture.Lines().size();
        if (c.write) {
            WriteMember(bus, "effects", c.value, c.index);
        } else {
            ReadMember(bus, "effects", c.index);
        }
        ASSERT_EQ(capture.Lines().size(), before + 1) << c.name;
        EXPECT_NE(capture.Lines().back().find(c.report), std::string::npos) << c.name << ": " << capture.Lines().back();
        EXPECT_EQ(bus->slots[2].effectStruct, gain) << c.name << " changes nothing";
    }
}

TEST_F(AudioBuses, AssigningAStructAgainReplacesItsInstanceAndUndefinedClears) {
    AudioBus* bus = NewBus();
    AudioEffectStruct* gain = Keep(AudioEffectStruct_Create(AUDIO_EFFECT_GAIN, nullptr));
    WriteMember(bus, "effects", StructValue(gain), 0);
    // A second owner keeps the old instance alive after it is replaced. A use count of 1 below
    // then proves that this copy is the last one.
    const std::shared_ptr<AudioEffect> old = bus->slots[0].effect;
    // The same struct in the same slot still makes a new instance, and the list must hold one, not
    // two.
    WriteMember(bus, "effects", StructValue(gain), 0);
    ASSERT_EQ(gain->instances.size(), 1u);
    EXPECT_NE(gain->instances[0], old);
    EXPECT_EQ(old.use_count(), 1) << "the old instance left both the slot and the struct's list";
    EXPECT_EQ(bus->slots[0].effect.get(), gain->instances[0].get());
    WriteMember(bus, "effects", Undefined(), 0);
    EXPECT_TRUE(gain->instances.empty());
    EXPECT_EQ(bus->slots[0].effectStruct, nullptr);
}

TEST_F(AudioBuses, GainClampsAndABypassedBusPassesItsInputExactly) {
    AudioBus* bus = NewBus();
    // A negative gain becomes 0, and the silent bus this leaves is what the first mix below
    // checks.
    WriteMember(bus, "gain", RealValue(-2));
    EXPECT_EQ(ReadMember(bus, "gain").real, 0.0);
    AudioEffectStruct* half = Keep(AudioEffectStruct_Create(AUDIO_EFFECT_GAIN, nullptr));
    bus->SetEffect(0, half);
    CEmitter emitter;
    CNoise voice;
    const Level level(1000);
    PlayOnEmitter(emitter, voice, level);
    AudioBusManager_Get()->SetEmitterBus(&emitter, bus);

    EXPECT_EQ(MixFloats(32)[20], 0.0f) << "gain 0";
    WriteMember(bus, "bypass", RealValue(1));
    EXPECT_TRUE(ReadMember(bus, "bypass").real);
    // Bypass skips the bus's gain of 0 as well as its effect, so the input of 1000 / 32768 comes
    // through. The comparison is exact because a bypassed bus must not do arithmetic on the
    // samples.
    for (const float sample : MixFloats(32)) EXPECT_EQ(sample, 1000.0f / 32768.0f);
}

TEST_F(AudioBuses, EmittersMoveBetweenBusesAndTakeTheirVoicesAlong) {
    AudioBus* quiet = NewBus();
    AudioBus* loud = NewBus();
    // The gains 0 and 2 make the route audible: a level of 1000 mixes to 0 on the first bus, 2000
    // / 32768 on the second and 1000 / 32768 on the main bus.
    quiet->SetGain(0.0f);
    loud->SetGain(2.0f);
    CEmitter emitter;
    CNoise voice;
    const Level level(1000);
    PlayOnEmitter(emitter, voice, level);
    AudioBusManager* manager = AudioBusManager_Get();
    manager->SetEmitterBus(&emitter, quiet);
    EXPECT_EQ(MixFloats(16)[10], 0.0f);
    manager->SetEmitterBus(&emitter, loud);
    // An emitter is in the list of one bus at a time; staying in the old list would mix it twice.
    EXPECT_TRUE(quiet->emitters.empty());
    ASSERT_EQ(loud->emitters.size(), 1u);
    EXPECT_FLOAT_EQ(MixFloats(16)[10], 2000.0f / 32768.0f);
    manager->SetEmitterBus(&emitter, loud);
    EXPECT_EQ(loud->emitters.size(), 1u) << "moving to the same bus changes nothing";
    manager->MoveEmitterToMainBus(&emitter);
    EXPECT_EQ(emitter.bus, MainBus());
    EXPECT_FLOAT_EQ(MixFloats(16)[10], 1000.0f / 32768.0f);
}

TEST_F(AudioBuses, ABusRunsItsEffectsOnlyWhileAnEmitterIsRoutedToIt) {
    AudioBus* bus = NewBus();
    auto* counting = Keep(new CountingStruct);
    bus->SetEffect(5, counting);
    // An emitter without voices is enough: the routing decides whether the effects run, not the
    // sound.
    CEmitter emitter;
    MixFloats(8);
    EXPECT_EQ(counting->runs, 0);
    AudioBusManager_Get()->SetEmitterBus(&emitter, bus);
    MixFloats(8);
    MixFloats(8);
    // One run for each mixed block: none while unrouted, then two. The block after the move to the
    // main bus adds none, and routing it back adds the third.
    EXPECT_EQ(counting->runs, 2);
    AudioBusManager_Get()->MoveEmitterToMainBus(&emitter);
    MixFloats(8);
    EXPECT_EQ(counting->runs, 2);
    AudioBusManager_Get()->SetEmitterBus(&emitter, bus);
    MixFloats(8);
    EXPECT_EQ(counting->runs, 3);
    bus->bypass = true;
    MixFloats(8);
    EXPECT_EQ(counting->runs, 3) << "a bypassed bus runs nothing";
}

// What the collector does with an unreachable bus: the sweep on the main thread, then the freeing
// on its own thread.
void CollectBus(AudioBus* bus) {
    GC_ReleaseSlot(bus);
    bus->PreFree();
    std::thread collector([bus] {
        GCDeferredList deferred;
        bus->ThreadFree(false, &deferred);
    });
    // The freeing is over when this returns, so callers can look at the manager at once. They must
    // not use the bus itself any more.
    collector.join();
}

TEST_F(AudioBuses, AFreedBusLeavesAHoleThatTheNextBusFillsAndItsEmittersGoToTheMainBus) {
    AudioBusManager* manager = AudioBusManager_Get();
    AudioBus* first = NewBus();
    // Made by the manager directly because the test collects this bus itself, while NewBus serves
    // the ones that stay.
    AudioBus* doomed = manager->CreateBus();
    AudioBus* third = NewBus();
    CEmitter emitter;
    CNoise voice;
    const Level level(1000);
    const int32_t source = PlayOnEmitter(emitter, voice, level);
    // Looks the source up in the mixer's own list, to show that the move reached the mixer and not
    // just the emitter. Null when the source is not listed.
    auto sourceBus = [&] {
        MixerSource* s = context_->sourceHead;
        while (s && s->id != source) s = s->next;
        return s ? s->bus : nullptr;
    };
    manager->SetEmitterBus(&emitter, doomed);
    MixFloats(8);
    EXPECT_EQ(sourceBus(), doomed);

    CollectBus(doomed);
    // The entry is emptied and not erased, so the third bus keeps index 2.
    EXPECT_EQ(manager->buses[1], nullptr);
    EXPECT_EQ(emitter.bus, MainBus());
    EXPECT_EQ(sourceBus(), MainBus());
    EXPECT_FLOAT_EQ(MixFloats(16)[10], 1000.0f / 32768.0f);

    AudioBus* fourth = NewBus();
    // The new bus takes the hole at index 1, so the list stays at three entries. The main bus is
    // not one of them.
    EXPECT_EQ(manager->buses[1], fourth);
    EXPECT_EQ(manager->buses.size(), 3u);
    EXPECT_EQ(manager->buses[0], first);
    EXPECT_EQ(manager->buses[2], third);
}

TEST_F(AudioBuses, AudioBusMainReadsTheMainBus) {
    // Starts from an empty table, so that the row found can only come from the registration under
    // test.
    Variable_BuiltIn_Free();
    AudioBus_RegisterVariables();
    const int32_t row = Variable_BuiltIn_Find("audio_bus_main");
    ASSERT_GE(row, 0);
    // Without a setter the variable is read-only.
    EXPECT_EQ(Variable_BuiltIns.rows[row].setter, nullptr);
    RValue value;
    Value_InitUnset(&value);
    EXPECT_TRUE(Variable_BuiltIns.rows[row].getter(nullptr, PROPERTY_NO_INDEX, &value));
    EXPECT_EQ(value.object, MainBus());
    // Empties the table again, so that later tests don't find this row.
    Variable_BuiltIn_Free();
}

// The mixer thread mixes 10,000 blocks through the graph while the main thread changes gains,
// bypass and effect parameters, and the collector frees buses that emitters are routed to.
TEST_F(AudioBuses, TheGraphChangesSafelyWhileTheMixerRuns) {
    AudioBusManager* manager = AudioBusManager_Get();
    AudioEffectStruct* gain = Keep(AudioEffectStruct_Create(AUDIO_EFFECT_GAIN, nullptr));
    const Level level(500);
    std::vector<CEmitter> emitters(4);
    std::vector<CNoise> voices(4);
    // The mixer takes 10,000 * 64 = 640,000 frames, far more than the 48,000 samples of a level,
    // so without looping the sources would run dry early.
    for (size_t i = 0; i < emitters.size(); ++i) alSourcei(PlayOnEmitter(emitters[i], voices[i], level, int32_t(i)), AL_LOOPING, 1);
    std::atomic<bool> done{false};
    std::thread mixer([&] {
        // Two floats for each of the 64 frames.
        std::vector<float> out(64 * 2);
        for (int32_t block = 0; block < 10000; ++block) {
            Mixer_MixBlock(device_, out.data(), 64);
            Mixer_Advance(device_, 64);
        }
        done = true;
    });
    AudioBus* bus = manager->CreateBus();
    // At least two buses are collected, whatever the scheduling.
    for (int32_t round = 0; round < 32 || !done; ++round) {
        bus->SetGain(float(round % 3));
        bus->bypass = round % 2 == 0;
        // The same struct goes into slot after slot, so a parameter change has several instances
        // to reach.
        bus->SetEffect(uint64_t(round % 8), gain);
        gain->ParameterChanged(1, float(round % 5) * 0.25f);
        alSourcef(voices[size_t(round % 4)].Source(), AL_GAIN, float(round % 2));
        // Rounds 12 to 15 route all four emitters to the bus, so it is collected with every one of
        // them still on it.
        manager->SetEmitterBus(&emitters[size_t(round % 4)], bus);
        if (round % 16 == 15) {
            CollectBus(bus);
            // The collected bus is replaced at once, since the next round writes to bus again.
            bus = manager->CreateBus();
        }
        std::this_thread::yield();
    }
    mixer.join();
    // An emitter is either on the last bus or was sent to the main bus by a collection; any other
    // pointer would be a bus already freed.
    for (const CEmitter& emitter : emitters) EXPECT_TRUE(emitter.bus == bus || emitter.bus == MainBus());
    // The last bus was not collected in the loop, so it is handed to the fixture.
    Keep(bus);
}

}  // namespace
