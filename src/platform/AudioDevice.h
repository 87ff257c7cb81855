#pragma once

#include <cstdint>

namespace platform {

// The system's sound devices: an output stream that asks the runner's mixer for float blocks on
// the system's audio thread, and capture streams that hand recorded float samples back. The only
// user of the system audio library.

struct AudioDevice;

// What a stream was opened with; samples are 32-bit floats, interleaved.
struct AudioStreamFormat {
    int32_t frequency;
    int32_t channels;
};

// Fills samples (frames x channels floats) on the system's audio thread.
using AudioOutputCallback = void (*)(void* user, float* samples, int32_t frames);
// Receives recorded samples (frames x channels floats) on the system's audio thread.
using AudioCaptureCallback = void (*)(void* user, const float* samples, int32_t frames);

// Opens the default output for 48000 Hz stereo floats; the system may change the rate and the
// channel count, and a count that the mixer has no layout for (3 or 5) is opened as stereo
// instead. Starts paused. Null when no output can be opened.
AudioDevice* AudioDevice_OpenOutput(AudioOutputCallback callback, void* user, AudioStreamFormat* obtained);
// Opens the named capture device for mono floats at the rate, in callbacks of about frames frames;
// the system may change the rate and the channel count. Starts paused. Null on failure.
AudioDevice* AudioDevice_OpenCapture(const char* name, int32_t frequency, int32_t frames, AudioCaptureCallback callback,
                                     void* user, AudioStreamFormat* obtained);
void AudioDevice_Pause(AudioDevice* device, bool paused);
// No callback runs once this returns.
void AudioDevice_Close(AudioDevice* device);

// Calls visit with each capture device's index and name, in the system's order; answers the number
// of devices, -1 when the system's audio cannot be started.
using AudioDeviceVisitor = void (*)(void* user, int32_t index, const char* name);
int32_t AudioDevice_EnumerateCaptureDevices(AudioDeviceVisitor visit, void* user);

}  // namespace platform
