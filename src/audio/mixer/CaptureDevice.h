#pragma once

#include "audio/mixer/ALCDevice.h"
#include "runtime/containers/RingBuffer.h"

#include <atomic>
#include <cstdint>

namespace platform { struct AudioDevice; }

// Recording: a capture device turns each packet of recorded floats into 16-bit mono samples at
// 16000 Hz in a ring buffer that the recording functions read. The system's capture callback
// delivers the packets, so no thread of ours polls for them.

inline constexpr int32_t CAPTURE_RATE = 16000;
inline constexpr int32_t CAPTURE_PACKET_BYTES = 8192;
inline constexpr int32_t CAPTURE_OUTPUT_SAMPLES = 2048;

// Converts one packet of frames frames (channels x bits) at rate into out (room for
// CAPTURE_OUTPUT_SAMPLES); answers the samples written. A packet that would yield more than
// CAPTURE_OUTPUT_SAMPLES is dropped whole.
int32_t Capture_ConvertPacket(const uint8_t* packet, int32_t frames, int32_t channels, int32_t bits, int32_t rate,
                              int16_t* out);

struct ALCdevice_capture final : ALCdevice_struct {
    explicit ALCdevice_capture(const char* deviceName);
    ~ALCdevice_capture() override;

    void OpenCapture(int32_t rate, int32_t bufferBytes) override;
    void CloseCapture() override;
    void StartCapture() override;
    void StopCapture() override;
    int32_t CaptureSamples(void* buffer, int32_t samples) override;
    int32_t AvailableSamples() override;

    // One packet of recorded floats. The system's capture thread.
    void TakePacket(const float* samples, int32_t frames);

    const char* name;
    platform::AudioDevice* stream = nullptr;
    RingBuffer* ring = nullptr;
    int32_t captureRate = CAPTURE_RATE;
    int32_t captureChannels = 1;
    int32_t captureBits = 32;
    std::atomic<bool> capturing{false};
    uint8_t packet[CAPTURE_PACKET_BYTES] = {};
    int16_t output[CAPTURE_OUTPUT_SAMPLES] = {};
};

// The capture device named in the last list that alcGetString gave, or null.
ALCdevice_struct* alcCaptureOpenDevice(const char* name, int32_t frequency, int32_t format, int32_t bufferSize);
bool alcCaptureCloseDevice(ALCdevice_struct* device);
void alcCaptureStart(ALCdevice_struct* device);
void alcCaptureStop(ALCdevice_struct* device);
int32_t alcCaptureSamples(ALCdevice_struct* device, void* buffer, int32_t samples);

// Fills the capture device list (names ended by zero bytes, the list by an empty name).
const char* Capture_EnumerateDevices();
