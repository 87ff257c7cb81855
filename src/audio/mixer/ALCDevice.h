#pragma once

#include "audio/mixer/MixerEnums.h"

#include <cstdint>
#include <vector>

struct MixerSource;

inline constexpr int32_t MIXER_SPEAKER_COUNT = 9;
inline constexpr int32_t MIXER_PAN_ROWS = 512;

// Speaker ids, used by the panning table and the channel orders.
enum MixerSpeaker : int32_t {
    SPEAKER_FL = 0,
    SPEAKER_FR = 1,
    SPEAKER_FC = 2,
    SPEAKER_LFE = 3,
    SPEAKER_BL = 4,
    SPEAKER_BR = 5,
    SPEAKER_BC = 6,
    SPEAKER_SL = 7,
    SPEAKER_SR = 8,
};

// The base of every mixer device: the output format the mixer writes, its panning table, and the
// slots that the output and capture devices fill. In the base every slot does nothing.
struct ALCdevice_struct {
    ALCdevice_struct() = default;
    virtual ~ALCdevice_struct() = default;
    ALCdevice_struct(const ALCdevice_struct&) = delete;
    ALCdevice_struct& operator=(const ALCdevice_struct&) = delete;

    // The channel order of the device's format family.
    virtual void SetChannelOrder();
    virtual void OpenPlayback(const char*) {}
    virtual void StopPlayback() {}
    virtual void StartPlayback() {}
    virtual void StartMixThread() {}
    virtual void StopMixThread() {}
    virtual void OpenCapture(int32_t, int32_t) {}
    virtual void CloseCapture() {}
    virtual void StartCapture() {}
    virtual void StopCapture() {}
    virtual int32_t CaptureSamples(void*, int32_t) { return 0; }
    virtual int32_t AvailableSamples() { return 0; }

    int32_t format = AL_FORMAT_STEREO16;
    int32_t frequency = 48000;
    int32_t updateSize = 1600;
    uint32_t listenerMask = 1;
    int32_t channelCount = 2;
    int32_t channelOrder[MIXER_SPEAKER_COUNT] = {SPEAKER_FL, SPEAKER_FR};
    float panningTable[MIXER_PAN_ROWS][MIXER_SPEAKER_COUNT] = {};

    // The mixer thread's working lists, kept so that a block allocates nothing once they have grown.
    std::vector<MixerSource*> mixSources;
    std::vector<uint32_t> finishedSources;
};

// Opens the output device, falling back to the null device when it cannot be opened.
ALCdevice_struct* alcOpenDevice(const char* name);
bool alcCloseDevice(ALCdevice_struct* device);
const char* alcGetString(ALCdevice_struct* device, int32_t parameter);
void alcGetIntegerv(ALCdevice_struct* device, int32_t parameter, int32_t size, int32_t* values);
