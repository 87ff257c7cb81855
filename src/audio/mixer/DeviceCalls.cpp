/*
 * Answers queries about devices and starts audio output by opening a device and making a context
 * on it current. Capture queries are handed on to the capture code or the device itself. The
 * output rate and channel count are read through the current context, so until one is current
 * their callers get fixed defaults.
 */
#include "audio/mixer/ALCDevice.h"
#include "audio/mixer/AudioOutput.h"
#include "audio/mixer/CaptureDevice.h"
#include "audio/mixer/MixerContext.h"
#include "runtime/diagnostics/Console.h"

const char* alcGetString(ALCdevice_struct* device, int32_t parameter) {
    switch (parameter) {
    case ALC_CAPTURE_DEVICE_SPECIFIER:
        if (!device) return Capture_EnumerateDevices();
        g_DebugConsole->Output("VUVideDa alcGetString currently does not support getting the name of a device\n");
        return nullptr;
    case ALC_DEVICE_SPECIFIER:
        return device ? "VUVideDA Device" : nullptr;
    default:
        g_DebugConsole->Output("VUVideDa alcGetString currently does not support parameter %d\n", parameter);
        return nullptr;
    }
}

void alcGetIntegerv(ALCdevice_struct* device, int32_t parameter, int32_t size, int32_t* values) {
    if (parameter != ALC_CAPTURE_SAMPLES) {
        g_DebugConsole->Output("VUVideDa alcGetIntegerv currently does not support parameter %d\n", parameter);
        return;
    }
    // Writes the first element only, whatever the size; with no device, no array or no room, the
    // caller's values stay as they were.
    if (device && values && size > 0) values[0] = device->AvailableSamples();
}

bool alcInitialise() {
    // A process runs one game's audio at a time: a second start-up (the next game of "-exit")
    // comes after the first one's shutdown destroyed its context.
    if (alcGetCurrentContext()) return false;
    ALCdevice_struct* device = alcOpenDevice(nullptr);
    ALCcontext* context = alcCreateContext(device);
    if (context && alcMakeContextCurrent(context)) return true;
    // Undone in the reverse of the order above: the context goes before the device it was created
    // on.
    alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
}

int32_t Audio_GetOutputSampleRate() {
    const ALCcontext* context = alcGetCurrentContext();
    // 48000 also stands in when the context has no device.
    return context && context->device ? context->device->frequency : 48000;
}

int32_t Audio_GetOutputChannels() {
    const ALCcontext* context = alcGetCurrentContext();
    return context && context->device ? context->device->channelCount : 2;
}
