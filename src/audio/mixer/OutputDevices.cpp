/*
 * Drives the mixer from a real output stream or, when none can be opened, from a thread that keeps
 * time by the clock. Both routes mix a block and then advance the device by the same number of
 * frames, so playback moves on even without sound hardware. alcOpenDevice sets the order that both
 * need: format first, then the panning table, then the start of mixing. alcCloseDevice stops the
 * mixing before it deletes the device.
 */
#include "audio/mixer/OutputDevices.h"

#include "audio/mixer/AudioClock.h"
#include "audio/mixer/Mixer.h"
#include "audio/mixer/MixerFloatMode.h"
#include "audio/mixer/MixerContext.h"
#include "platform/AudioDevice.h"
#include "platform/threads/Sleep.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>

namespace {

// Channel counts with a layout of their own; any other count is mixed as mono.
int32_t FormatByChannels(int32_t channels, const int32_t (&formats)[6]) {
    switch (channels) {
    case 2: return formats[0];
    case 4: return formats[1];
    case 6: return formats[2];
    case 7: return formats[3];
    case 8: return formats[4];
    default: return formats[5];
    }
}

// The order must match the indices in FormatByChannels: 2, 4, 6, 7 and 8 channels, then mono.
constexpr int32_t kFloatFormats[6] = {AL_FORMAT_STEREO_FLOAT32, AL_FORMAT_QUAD32,  AL_FORMAT_51CHN32,
                                      AL_FORMAT_61CHN32,        AL_FORMAT_71CHN32, AL_FORMAT_MONO_FLOAT32};
constexpr int32_t k16BitFormats[6] = {AL_FORMAT_STEREO16, AL_FORMAT_QUAD16,  AL_FORMAT_51CHN16,
                                      AL_FORMAT_61CHN16,  AL_FORMAT_71CHN16, AL_FORMAT_MONO16};
constexpr int32_t k8BitFormats[6] = {AL_FORMAT_STEREO8, AL_FORMAT_QUAD8,  AL_FORMAT_51CHN8,
                                     AL_FORMAT_61CHN8,  AL_FORMAT_71CHN8, AL_FORMAT_MONO8};

// The system's audio thread asks for a block: mixed and advanced like any device's. A block the
// mixer does not write (no context or bus graph) goes out as silence, never as stale memory.
void MixIntoOutput(void* user, float* samples, int32_t frames) {
    auto* device = static_cast<ALCdevice_output*>(user);
    // The system owns this thread; setting the mode on every block costs next to nothing.
    Mixer_SetThreadFloatMode();
    // Sized by the stream's own channel count, because building the panning table overwrites
    // channelCount: a seven-channel stream ends up with 6 there.
    std::memset(samples, 0, sizeof(float) * size_t(frames) * size_t(device->streamChannels));
    // A stream whose layout the mixer cannot write stays silent, but playback still advances.
    if (Mixer_FormatChannels(device->format) == device->streamChannels) Mixer_MixBlock(device, samples, frames);
    Mixer_Advance(device, frames);
}

bool StopRequested(Thread* thread) {
    MutexLock lock(thread->termMutex);
    return thread->stopRequest != 0;
}

// The null device's thread: mixes what is due, then sleeps until the next block is.
void NullDeviceThread(Thread* thread) {
    auto* device = static_cast<ALCdevice_null*>(thread->data);
    Mixer_SetThreadFloatMode();
    // Taken on the thread itself, so the time spent starting it does not count as blocks due.
    device->start = AudioClock_Now();
    // Widened before the multiplication, which would overflow 32 bits from 2148 frames up. 1024
    // frames at 48000 Hz give 21333.
    const int64_t blockMicroseconds = int64_t(device->updateSize) * 1000000 / device->frequency;
    while (!StopRequested(thread)) {
        device->MixDueBlocks(AudioClock_Now());
        // start has moved past the blocks just mixed, so one block after it is the next due time.
        const int64_t wait = device->start + blockMicroseconds - AudioClock_Now();
        // The minimum keeps a late thread from spinning, also when rounding leaves the next block
        // a frame short.
        platform::Sleep_Microseconds(wait > 1000 ? wait : 1000);
    }
}

}  // namespace

int32_t Audio_MixFormatFor(bool floatSamples, int32_t bitsPerSample, int32_t channels) {
    if (floatSamples) return FormatByChannels(channels, kFloatFormats);
    if (bitsPerSample == 16) return FormatByChannels(channels, k16BitFormats);
    if (bitsPerSample == 8) return FormatByChannels(channels, k8BitFormats);
    // Other integer widths get stereo float whatever their channel count.
    return AL_FORMAT_STEREO_FLOAT32;
}

ALCdevice_output::~ALCdevice_output() { platform::AudioDevice_Close(stream); }

void ALCdevice_output::OpenPlayback(const char*) {
    platform::AudioStreamFormat obtained{};
    stream = platform::AudioDevice_OpenOutput(MixIntoOutput, this, &obtained);
    if (!stream) {
        alSetError(AL_INVALID_VALUE);
        return;
    }
    // The system may grant a different rate or layout than expected, so the device adopts what it
    // obtained. The format must be set here, before the panning table is built from it.
    frequency = obtained.frequency;
    channelCount = obtained.channels;
    streamChannels = obtained.channels;
    format = Audio_MixFormatFor(true, 32, obtained.channels);
}

void ALCdevice_output::StopPlayback() { platform::AudioDevice_Pause(stream, true); }

void ALCdevice_output::StartPlayback() { platform::AudioDevice_Pause(stream, false); }

ALCdevice_null::ALCdevice_null() {
    Mutex_Create(&termMutex, "TermMutex");
    thread.termMutex = &termMutex;
}

ALCdevice_null::~ALCdevice_null() {
    // The order matters: the thread uses the mutex and the mix buffer until it ends, so both go
    // only after the join. Asking twice does no harm, as alcCloseDevice has already set the flag.
    StopMixThread();
    thread.Join();
    Mutex_Destroy(&termMutex);
    MemoryManager_Free(mixBuffer);
}

void ALCdevice_null::StartMixThread() { thread.Start(NullDeviceThread, this, "ALCdevice_null thread", Thread::Normal); }

void ALCdevice_null::StopMixThread() {
    // The thread reads the flag once per pass, so it can finish its current mix and sleep before
    // it ends.
    MutexLock lock(&termMutex);
    thread.stopRequest = 1;
}

// Mixes the whole blocks that fit between start and now and returns their number. At 48000 Hz with
// 1024-frame blocks, 50000 microseconds are 2400 frames: two blocks are mixed and 352 frames wait
// for a later call.
int32_t ALCdevice_null::MixDueBlocks(int64_t now) {
    // Allocated on first use and kept, so format, channel count and block size must be settled by
    // then.
    if (!mixBuffer) {
        mixBuffer = static_cast<uint8_t*>(MemoryManager_Alloc(
            size_t(Mixer_FormatBytesPerSample(format)) * size_t(channelCount) * size_t(updateSize), __FILE__, __LINE__,
            true));
    }
    int64_t due = (now - start) * frequency / 1000000;
    int32_t blocks = 0;
    while (due >= updateSize) {
        Mixer_MixBlock(this, mixBuffer, updateSize);
        Mixer_Advance(this, updateSize);
        // Moves by the time mixed rather than to now, which carries the unmixed remainder over.
        start += int64_t(updateSize) * 1000000 / frequency;
        due -= updateSize;
        ++blocks;
    }
    return blocks;
}

// The caller owns the result and releases it with alcCloseDevice. The name does not choose the
// output, as the output device ignores it.
ALCdevice_struct* alcOpenDevice(const char* name) {
    // Drops an older error that would otherwise look like a failure to open.
    alGetError();
    auto* output = new ALCdevice_output;
    output->OpenPlayback(name);
    if (alGetError() == AL_NO_ERROR) {
        Mixer_BuildPanningTable(output);
        if (alGetError() == AL_NO_ERROR) {
            output->StartPlayback();
            if (alGetError() == AL_NO_ERROR) return output;
        }
    }
    delete output;
    g_ReleaseConsole->Output("Could not initialize audio output device.  Falling back to use dummy output.\n");
    auto* fallback = new ALCdevice_null;
    fallback->OpenPlayback(name);
    Mixer_BuildPanningTable(fallback);
    fallback->StartPlayback();
    // Comes last because the thread starts mixing at once, with the format and table set above.
    fallback->StartMixThread();
    return fallback;
}

bool alcCloseDevice(ALCdevice_struct* device) {
    if (!device) return true;
    device->StopMixThread();
    device->StopPlayback();
    delete device;
    return true;
}
