#pragma once

#include "audio/mixer/ALCDevice.h"
#include "runtime/threads/Mutex.h"
#include "runtime/threads/Thread.h"

#include <cstdint>

namespace platform { struct AudioDevice; }

// The mixer format for a system mix format: float or integer samples of a bit depth, over a
// channel count.
int32_t Audio_MixFormatFor(bool floatSamples, int32_t bitsPerSample, int32_t channels);

// The output device over the system's default sound output: the system's audio thread is the
// mixer thread, asking for a block whenever the output needs one.
struct ALCdevice_output final : ALCdevice_struct {
    ~ALCdevice_output() override;

    void OpenPlayback(const char* name) override;
    void StopPlayback() override;
    void StartPlayback() override;

    platform::AudioDevice* stream = nullptr;
    // The channels of the system's buffers, which the panning layout may count differently.
    int32_t streamChannels = 2;
};

// The device without output: its own thread mixes 1600 frames every 33333 us by the clock and
// discards them, so that playback still advances (sounds end) without sound hardware.
struct ALCdevice_null final : ALCdevice_struct {
    ALCdevice_null();
    ~ALCdevice_null() override;

    void StartMixThread() override;
    void StopMixThread() override;

    // Mixes and advances every block due by now, counting from start; answers the blocks mixed.
    // The thread's loop body, callable on its own with a stepped clock.
    int32_t MixDueBlocks(int64_t now);

    Thread thread;
    Mutex termMutex;  // "TermMutex"
    uint8_t* mixBuffer = nullptr;
    int64_t start = 0;
};
