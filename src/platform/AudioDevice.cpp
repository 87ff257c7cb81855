/*
 * Opens SDL audio streams and passes their blocks to plain callbacks. The AudioDevice is SDL's
 * user pointer: a thunk gets it on the audio thread, turns the byte length into frames and calls
 * the stored callback. It must therefore be complete before the stream is unpaused and must
 * outlive the stream. An open that succeeds keeps its audio subsystem reference until
 * AudioDevice_Close, while a failed one gives it back at once.
 */
#include "platform/AudioDevice.h"

#include <SDL.h>

namespace platform {

struct AudioDevice {
    // 0 is SDL's value for a failed open, so it also marks a device without a stream.
    SDL_AudioDeviceID id = 0;
    // The count SDL granted, not the one asked for; the thunks divide by it.
    int32_t channels = 0;
    AudioOutputCallback output = nullptr;
    AudioCaptureCallback capture = nullptr;
    void* user = nullptr;
};

namespace {

constexpr int kOutputFrequency = 48000;
constexpr Uint8 kOutputChannels = 2;
// About 10 ms at the output rate: the mixer's block follows the system's request.
constexpr Uint16 kOutputFrames = 512;

void OutputThunk(void* user, Uint8* stream, int length) {
    auto* device = static_cast<AudioDevice*>(user);
    // SDL counts bytes: 4096 of them in stereo are 4096 / 4 / 2 = 512 frames.
    const int32_t frames = length / int32_t(sizeof(float)) / device->channels;
    device->output(device->user, reinterpret_cast<float*>(stream), frames);
}

void CaptureThunk(void* user, Uint8* stream, int length) {
    auto* device = static_cast<AudioDevice*>(user);
    const int32_t frames = length / int32_t(sizeof(float)) / device->channels;
    device->capture(device->user, reinterpret_cast<const float*>(stream), frames);
}

// Each open stream holds one reference to the audio subsystem, so that a later open after a
// failure (or under another driver) starts it afresh.
bool StartAudio() { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }

// Frees the device and gives back its stream's reference to the audio subsystem.
void FreeDevice(AudioDevice* device) {
    delete device;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A float stream of the rate, channels and block size asked for, whose callback gets the device.
SDL_AudioSpec WantedFormat(int frequency, Uint8 channels, Uint16 frames, SDL_AudioCallback callback, AudioDevice* device) {
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_F32SYS;
    want.channels = channels;
    want.samples = frames;
    want.callback = callback;
    want.userdata = device;
    return want;
}

AudioDevice* Open(const char* name, bool capture, SDL_AudioSpec* want, int allowed, AudioStreamFormat* obtained,
                  AudioDevice* device) {
    SDL_AudioSpec have{};
    device->id = SDL_OpenAudioDevice(name, capture ? 1 : 0, want, &have, allowed);
    if (device->id == 0) return nullptr;
    // SDL opens a device paused, so this is set before a thunk can divide by it.
    device->channels = have.channels;
    if (obtained) *obtained = {have.freq, have.channels};
    return device;
}

}  // namespace

AudioDevice* AudioDevice_OpenOutput(AudioOutputCallback callback, void* user, AudioStreamFormat* obtained) {
    if (!StartAudio()) return nullptr;
    auto* device = new AudioDevice;
    device->output = callback;
    device->user = user;
    SDL_AudioSpec want = WantedFormat(kOutputFrequency, kOutputChannels, kOutputFrames, OutputThunk, device);
    const int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    // The first stream must be closed before the second open overwrites its id. Without the
    // channel flag SDL converts from stereo itself, so the callback sees two channels whatever the
    // hardware has.
    if (Open(nullptr, false, &want, allowed, obtained, device) && (device->channels == 3 || device->channels == 5)) {
        SDL_CloseAudioDevice(device->id);
        Open(nullptr, false, &want, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE, obtained, device);
    }
    // Covers both attempts, since a failed reopening leaves 0 here as well.
    if (device->id == 0) {
        FreeDevice(device);
        return nullptr;
    }
    return device;
}

AudioDevice* AudioDevice_OpenCapture(const char* name, int32_t frequency, int32_t frames, AudioCaptureCallback callback,
                                     void* user, AudioStreamFormat* obtained) {
    if (!StartAudio()) return nullptr;
    auto* device = new AudioDevice;
    device->capture = callback;
    device->user = user;
    SDL_AudioSpec want = WantedFormat(frequency, 1, Uint16(frames), CaptureThunk, device);
    if (!Open(name, true, &want, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE, obtained, device)) {
        FreeDevice(device);
        return nullptr;
    }
    return device;
}

void AudioDevice_Pause(AudioDevice* device, bool paused) {
    if (device) SDL_PauseAudioDevice(device->id, paused ? 1 : 0);
}

void AudioDevice_Close(AudioDevice* device) {
    if (!device) return;
    // Closing comes first because a running callback still reads the device; SDL waits for it to
    // finish.
    SDL_CloseAudioDevice(device->id);
    FreeDevice(device);
}

int32_t AudioDevice_EnumerateCaptureDevices(AudioDeviceVisitor visit, void* user) {
    if (!StartAudio()) return -1;
    // SDL may answer -1 when it cannot list the devices; the loop then does nothing and the result
    // is 0.
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        // SDL owns the name, so a visitor that wants it after the call has to copy it.
        const char* name = SDL_GetAudioDeviceName(i, 1);
        visit(user, i, name ? name : "");
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return count < 0 ? 0 : count;
}

}  // namespace platform
