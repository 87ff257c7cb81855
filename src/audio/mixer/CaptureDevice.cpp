#include "audio/mixer/CaptureDevice.h"

#include "platform/AudioDevice.h"
#include "runtime/diagnostics/Console.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kListBytes = 1024;
// The recording functions' request: 16000 Hz and 32000 bytes, two seconds of ring at most.
constexpr int32_t kRequestBytes = 32000;
// Frames per callback asked of the system: small enough that a packet never yields more than
// CAPTURE_OUTPUT_SAMPLES samples, even after the system lowers the rate.
constexpr int32_t kCallbackFrames = 512;

// The capture device list of the last enumeration.
char s_deviceList[kListBytes] = {};

struct ListFill {
    int32_t used = 0;
    bool full = false;
};

void AddDeviceName(void* user, int32_t index, const char* name) {
    auto* fill = static_cast<ListFill*>(user);
    if (fill->full) return;
    const int32_t length = int32_t(std::strlen(name));
    // The name, its zero byte and the list's closing empty name must all fit.
    if (fill->used + length + 2 > kListBytes) {
        g_DebugConsole->Output("out of space for device string %d\n", index);
        fill->full = true;
        return;
    }
    std::memcpy(s_deviceList + fill->used, name, size_t(length) + 1);
    fill->used += length + 1;
}

// A scaled sample as 16 bits, truncated; out-of-range and NaN input stays in range.
int16_t ScaledToS16(float scaled) {
    if (!(scaled == scaled)) return 0;
    if (scaled <= -32768.0f) return -32768;
    if (scaled >= 32767.0f) return 32767;
    return int16_t(scaled);
}

float FloatAt(const uint8_t* packet, int32_t index) {
    float value;
    std::memcpy(&value, packet + size_t(index) * sizeof(float), sizeof value);
    return value;
}

void CaptureThunk(void* user, const float* samples, int32_t frames) {
    static_cast<ALCdevice_capture*>(user)->TakePacket(samples, frames);
}

}  // namespace

int32_t Capture_ConvertPacket(const uint8_t* packet, int32_t frames, int32_t channels, int32_t bits, int32_t rate,
                              int16_t* out) {
    if (frames <= 0) return 0;
    if (channels == 1 && bits == 16) {
        if (frames > CAPTURE_OUTPUT_SAMPLES) return 0;
        std::memcpy(out, packet, size_t(frames) * sizeof(int16_t));
        return frames;
    }
    if ((channels != 1 && channels != 2) || bits != 32) {
        g_DebugConsole->Output("Unhandled input format : %d channels, %d bits per sample\n", channels, bits);
        return 0;
    }
    const float ratio = float(rate) / float(CAPTURE_RATE) * 16384.0f;
    const uint32_t step = ratio >= 1.0f && ratio < 1073741824.0f ? uint32_t(ratio) : 16384;
    uint32_t position = 0;
    uint32_t fraction = 0;
    for (int32_t i = 0;; ++i) {
        if (i == CAPTURE_OUTPUT_SAMPLES) return 0;
        if (channels == 1) {
            out[i] = ScaledToS16(FloatAt(packet, int32_t(position)) * 32767.0f);
        } else {
            const float left = FloatAt(packet, int32_t(position) * 2);
            const float right = FloatAt(packet, int32_t(position) * 2 + 1);
            out[i] = ScaledToS16((right * 32767.0f + left * 32767.0f) * 0.5f);
        }
        fraction += step;
        position += fraction >> 14;
        fraction &= 0x3FFF;
        // Every sample written counts, the last one of the packet too.
        if (position >= uint32_t(frames)) return i + 1;
    }
}

ALCdevice_capture::ALCdevice_capture(const char* deviceName) : name(deviceName) {}

ALCdevice_capture::~ALCdevice_capture() {
    CloseCapture();
    delete ring;
}

void ALCdevice_capture::OpenCapture(int32_t rate, int32_t bufferBytes) {
    platform::AudioStreamFormat obtained{};
    stream = platform::AudioDevice_OpenCapture(name, rate, kCallbackFrames, CaptureThunk, this, &obtained);
    if (!stream) {
        g_DebugConsole->Output("could not open capture device %s\n", name);
        return;
    }
    captureRate = obtained.frequency;
    captureChannels = obtained.channels;
    captureBits = 32;
    ring = new RingBuffer(uint64_t(bufferBytes) * 2);
}

void ALCdevice_capture::CloseCapture() {
    platform::AudioDevice_Close(stream);
    stream = nullptr;
}

// The stream runs from the first start on, so that a recording begins with what was recorded after
// the start; a stop keeps it running, its packets taken as silence.
void ALCdevice_capture::StartCapture() {
    capturing.store(true);
    platform::AudioDevice_Pause(stream, false);
}

void ALCdevice_capture::StopCapture() { capturing.store(false); }

int32_t ALCdevice_capture::CaptureSamples(void* buffer, int32_t samples) {
    if (!ring || samples <= 0) return 0;
    return int32_t(ring->Read(buffer, size_t(samples) * 2));
}

int32_t ALCdevice_capture::AvailableSamples() { return ring ? int32_t(ring->ReadAvailable() / 2) : 0; }

void ALCdevice_capture::TakePacket(const float* samples, int32_t frames) {
    if (!ring || captureChannels <= 0) return;
    // A callback larger than the packet area is taken in packet-sized pieces.
    const int32_t frameBytes = captureChannels * int32_t(sizeof(float));
    const int32_t piece = CAPTURE_PACKET_BYTES / frameBytes;
    for (int32_t done = 0; done < frames; done += piece) {
        const int32_t n = frames - done < piece ? frames - done : piece;
        const size_t bytes = size_t(n) * size_t(frameBytes);
        if (capturing.load()) {
            std::memcpy(packet, samples + size_t(done) * size_t(captureChannels), bytes);
        } else {
            std::memset(packet, 0, bytes);
        }
        const int32_t count = Capture_ConvertPacket(packet, n, captureChannels, captureBits, captureRate, output);
        ring->Write(output, size_t(count) * 2);
    }
}

const char* Capture_EnumerateDevices() {
    std::memset(s_deviceList, 0, sizeof s_deviceList);
    ListFill fill;
    platform::AudioDevice_EnumerateCaptureDevices(AddDeviceName, &fill);
    return s_deviceList;
}

ALCdevice_struct* alcCaptureOpenDevice(const char* name, int32_t, int32_t, int32_t) {
    const char* entry = s_deviceList;
    while (name && *entry) {
        if (std::strcmp(entry, name) == 0) {
            auto* device = new ALCdevice_capture(entry);
            device->OpenCapture(CAPTURE_RATE, kRequestBytes);
            if (device->stream) return device;
            delete device;
            return nullptr;
        }
        entry += std::strlen(entry) + 1;
    }
    g_DebugConsole->Output("could not find device %s\n", name ? name : "");
    return nullptr;
}

bool alcCaptureCloseDevice(ALCdevice_struct* device) {
    if (!device) return true;
    device->StopCapture();
    device->CloseCapture();
    delete device;
    return true;
}

void alcCaptureStart(ALCdevice_struct* device) {
    if (device) device->StartCapture();
}

void alcCaptureStop(ALCdevice_struct* device) {
    if (device) device->StopCapture();
}

int32_t alcCaptureSamples(ALCdevice_struct* device, void* buffer, int32_t samples) {
    return device ? device->CaptureSamples(buffer, samples) : 0;
}
