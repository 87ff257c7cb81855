#pragma once

#include "runtime/ObjectTestSupport.h"
#include "runtime/ValueBuilders.h"

#include "audio/mixer/ALCDevice.h"
#include "audio/buses/AudioBus.h"
#include "audio/buses/AudioBusManager.h"
#include "audio/mixer/AudioClock.h"
#include "audio/mixer/Mixer.h"
#include "audio/mixer/MixerContext.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/objects/PropertyObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

// A clock that tests step by hand.
inline std::atomic<int64_t> g_TestClock{1000000};
inline int64_t TestClockNow() { return g_TestClock.load(); }

// An integer parameter of a source; -1 where the getter left the value alone, so that a refused
// query shows.
inline int32_t SourceInt(int32_t source, int32_t param) {
    int32_t value = -1;
    alGetSourcei(source, param, &value);
    return value;
}

// A device without output: the format and rate the mixer writes, and its panning table.
inline ALCdevice_struct* MakeTestDevice(int32_t format, int32_t frequency = 48000) {
    auto* device = new ALCdevice_struct;
    device->format = format;
    device->frequency = frequency;
    Mixer_BuildPanningTable(device);
    return device;
}

// A current context on a stereo float device at 48 kHz, the bus graph and a stepped clock; the
// buses and structs the test makes are deleted at the end.
class AudioTest : public ObjectTest {
protected:
    void SetUp() override {
        g_TestClock = 1000000;
        AudioClock_SetSource(TestClockNow);
        UseDevice(AL_FORMAT_STEREO_FLOAT32);
        // The mixer's times and log are the process's: what earlier tests mixed is forgotten (an
        // advance over the fresh context, which has no sources, only empties the log).
        Mixer_ResetTimes();
        Mixer_Advance(device_, 0);
        AudioBusManager_Create();
        Keep(AudioBusManager_Get()->GetMainBus());
        alGetError();
    }

    void TearDown() override {
        AudioBusManager_Destroy();
        alcDestroyContext(context_);
        delete device_;
        AudioClock_SetSource(nullptr);
        ObjectTest::TearDown();
    }

    // A fresh context on a device of that format (the previous context and its sources go).
    void UseDevice(int32_t format, int32_t frequency = 48000) {
        if (context_) alcDestroyContext(context_);
        delete device_;
        device_ = MakeTestDevice(format, frequency);
        context_ = alcCreateContext(device_);
        alcMakeContextCurrent(context_);
    }

    AudioBus* MainBus() { return AudioBusManager_Get()->GetMainBus(); }
    AudioBus* NewBus() { return Keep(AudioBusManager_Get()->CreateBus()); }

    // A source playing the samples (kept alive by the test) as a buffer of that format and rate.
    int32_t PlaySource(const void* samples, int32_t bytes, int32_t format, int32_t frequency) {
        int32_t buffer = 0;
        int32_t source = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, format, samples, bytes, frequency);
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, buffer);
        alSourcei(source, AL_SOURCE_UNPANNED, 1);
        alSourcePlay(source);
        return source;
    }

    // One block of float output.
    std::vector<float> MixFloats(int32_t frames) {
        std::vector<float> out(size_t(frames) * size_t(Mixer_FormatChannels(device_->format)), -99.0f);
        Mixer_MixBlock(device_, out.data(), frames);
        return out;
    }

    ALCdevice_struct* device_ = nullptr;
    ALCcontext* context_ = nullptr;
};

// Reads or writes a member of a native struct through its prototype's accessor.
inline RValue ReadMember(TVObjectBase* object, const char* name, int32_t index = PROPERTY_NO_INDEX) {
    RValue* cell = object->prototype->FindMember(Variable_Find(name));
    RValue result;
    Value_InitUnset(&result);
    Property_Get(cell->object, object, &result, index);
    return result;
}

inline void WriteMember(TVObjectBase* object, const char* name, const RValue& value, int32_t index = PROPERTY_NO_INDEX) {
    RValue* cell = object->prototype->FindMember(Variable_Find(name));
    Property_Set(cell->object, object, &value, index);
}

// Catches reports instead of showing them.
class SuppressedReports {
public:
    SuppressedReports() {
        Error_Suppress = true;
        Error_Happened = false;
    }
    ~SuppressedReports() {
        Error_Suppress = false;
        Error_Happened = false;
    }
    bool Happened() const { return Error_Happened; }
};
