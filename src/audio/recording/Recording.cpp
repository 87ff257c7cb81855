/*
 * Lists the capture devices, records from them and hands the samples on as events. Enumeration
 * fills the device table, whose indexes are what starting a recording takes; starting returns an
 * index into a second table, which is what stopping takes. While a recording runs, the update,
 * called again and again, moves waiting samples from the device into a new buffer and posts it
 * with a map that describes it. Devices must therefore be enumerated before one can be started.
 */
#include "audio/recording/Recording.h"

#include "audio/mixer/ALCDevice.h"
#include "audio/AudioEngine.h"
#include "audio/mixer/CaptureDevice.h"
#include "audio/EndOfPlaybackManager.h"
#include "audio/mixer/MixerContext.h"
#include "audio/buffers/BufferSound.h"
#include "audio/buffers/EmptySlot.h"
#include "data/buffers/BufferDataType.h"
#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "data/structures/DSMapServices.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

cOwningArrayDelete<SRecordingDevice*> RecorderDeviceTable;
// Entries keep their index while others come and go, because the index is the recording's id.
// Released places stay as gaps, so the loops test for null.
cOwningArrayDelete<SRecordingInfo*> RecordingTable;

namespace {

constexpr int32_t kCaptureRate = 16000;
// Room for two seconds at 16000 samples a second, well above the tenth of a second the update
// waits for.
constexpr int32_t kCaptureSamples = 32000;
// What the tick waits for before it hands samples over: a tenth of a second.
constexpr double kDeliverySeconds = 0.1;
constexpr int32_t kBytesPerSample = 2;

const char* DeviceName(int32_t index) {
    return index >= 0 && index < RecorderDeviceTable.count && RecorderDeviceTable.items[index]
               ? RecorderDeviceTable.items[index]->name
               : nullptr;
}

// Recordings are matched by device name because enumerating again can give a device another index.
int64_t FindRecording(const char* deviceName) {
    for (int64_t i = 0; i < RecordingTable.count; ++i) {
        const SRecordingInfo* info = RecordingTable.items[i];
        if (info && info->deviceName && std::strcmp(info->deviceName, deviceName) == 0) return i;
    }
    return -1;
}

void Deliver(int64_t index, SRecordingInfo* info, int32_t count) {
    const int32_t buffer = Buffer_Create(count * kBytesPerSample, buffer_fast, 1);
    IBuffer* bytes = Buffer_Get(buffer);
    if (!bytes) return;
    alcCaptureSamples(info->captureDevice, bytes->data, count);
    // The buffer's size is the upper bound, so the used size never claims bytes it does not have.
    bytes->usedSize = std::min(count * kBytesPerSample, bytes->size);
    const int32_t map = DS_CreateMapFromPairs(3, "buffer_id", double(buffer), nullptr, "channel_index", double(index),
                                              nullptr, "data_len", double(count * kBytesPerSample), nullptr);
    if (map < 0) {
        // Without a map no event would carry the buffer's id, so it is freed here. Its samples
        // have already left the device and are lost.
        Buffer_Free(buffer);
        return;
    }
    // Both ids go with the event, so neither is freed here.
    Audio_PostAsyncMapWithBuffer(map, buffer, ASYNC_EVENT_AUDIO_RECORDING);
}

}  // namespace

// The name comes from MemoryManager_StrDup and has to go back to the same memory manager.
SRecordingDevice::~SRecordingDevice() { MemoryManager_Free(name); }

SRecordingInfo::~SRecordingInfo() { MemoryManager_Free(deviceName); }

int32_t Audio_EnumerateRecorders() {
    // The old list goes first, so an index from an earlier enumeration may now mean another device
    // or none.
    RecorderDeviceTable.Clear();
    const char* names = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    int64_t count = 0;
    // The names lie one after another, each ended by a zero byte, and an empty name ends the list.
    // The step is the name's length plus 1: from "Mic" it is 4 bytes to the next.
    for (const char* name = names; name && *name; name += std::strlen(name) + 1) {
        auto* device = new SRecordingDevice;
        device->name = MemoryManager_StrDup(name, __FILE__, __LINE__);
        RecorderDeviceTable.SetLength(count + 1);
        RecorderDeviceTable.items[count++] = device;
    }
    return int32_t(count);
}

int32_t Audio_GetRecorderInfo(int32_t index) {
    if (index < 0 || index > RecorderDeviceTable.count) {
        g_DebugConsole->Output("audio_get_recorder_info: device %d not available\n", index);
        return -1;
    }
    const char* name = DeviceName(index);
    if (!name) {
        g_DebugConsole->Output("audio_get_recorder_info: device %d no longer attached\n", index);
        return -1;
    }
    // An entry is a key, a number and a text; where the text is null, the number is the value.
    return DS_CreateMapFromPairs(5, "name", 0.0, name, "index", double(index), nullptr, "data_format",
                                 double(kAudioFormatS16), nullptr, "sample_rate", double(kCaptureRate), nullptr,
                                 "channels", 0.0, nullptr);
}

int32_t Audio_StartRecording(int32_t deviceIndex) {
    if (deviceIndex < 0 || deviceIndex > RecorderDeviceTable.count) {
        g_DebugConsole->Output("audio_start_recording: device %d out of range\n", deviceIndex);
        return -1;
    }
    const char* name = DeviceName(deviceIndex);
    if (!name) {
        g_DebugConsole->Output("audio_start_recording: device %d not available\n", deviceIndex);
        return -1;
    }
    int64_t index = FindRecording(name);
    if (index < 0) {
        index = Audio_TakeEmptySlot(RecordingTable, 1);
        auto* info = new SRecordingInfo;
        // The entry enters the table only after the device has opened, so a failure leaves no
        // half-made recording behind.
        info->captureDevice = alcCaptureOpenDevice(name, kCaptureRate, AL_FORMAT_MONO16, kCaptureSamples);
        Audio_CheckALError("alcCaptureOpenDevice");
        if (!info->captureDevice) {
            delete info;
            g_DebugConsole->Output("audio_start_recording : Unable to open recording device '%s'\n", name);
            return -1;
        }
        info->sampleRate = kCaptureRate;
        info->format = AL_FORMAT_MONO16;
        // The recording needs its own copy of the name, because enumerating again frees the one in
        // the device table.
        info->deviceName = MemoryManager_StrDup(name, __FILE__, __LINE__);
        RecordingTable.items[index] = info;
    } else if (RecordingTable.items[index]->recording) {
        g_DebugConsole->Output("audio_start_recording: device %d already recording\n", deviceIndex);
        return -1;
    }
    SRecordingInfo* info = RecordingTable.items[index];
    alcCaptureStart(info->captureDevice);
    Audio_CheckALError("alcCaptureStart");
    info->recording = true;
    return int32_t(index);
}

int32_t Audio_StopRecording(int32_t id) {
    SRecordingInfo* info = id >= 0 && id < RecordingTable.count ? RecordingTable.items[id] : nullptr;
    if (!info || !info->recording) {
        g_DebugConsole->Output("audio_stop_recording : recorder %d is not currently recording\n", id);
        return -1;
    }
    alcCaptureStop(info->captureDevice);
    alcCaptureCloseDevice(info->captureDevice);
    // Comes last, since info is still needed for stopping and closing the device. The place can
    // then be taken by a later recording, so the id must not be used again.
    RecordingTable.ReleaseElement(id);
    return 0;
}

void Audio_StopAllRecordings() {
    for (int64_t i = 0; i < RecordingTable.count; ++i) {
        // The devices have to be stopped and closed before the tables are cleared, as the
        // destructor of a recording frees just its name and would leave the device open.
        if (RecordingTable.items[i] && RecordingTable.items[i]->recording) Audio_StopRecording(int32_t(i));
    }
    RecordingTable.Clear();
    RecorderDeviceTable.Clear();
}

void Audio_UpdateRecordings() {
    for (int64_t i = 0; i < RecordingTable.count; ++i) {
        SRecordingInfo* info = RecordingTable.items[i];
        if (!info || !info->recording) continue;
        // Starts at 0, so a query that writes nothing delivers nothing.
        int32_t count = 0;
        alcGetIntegerv(info->captureDevice, ALC_CAPTURE_SAMPLES, 1, &count);
        // The ring never holds more than the capture size; a larger count is no device of ours.
        count = std::min(count, kCaptureSamples);
        // The count must be above a tenth of a second: at 16000 Hz 1600 samples still wait and
        // 1601 are delivered. Smaller amounts stay in the device for a later call, which avoids a
        // flood of tiny events.
        if (count > 0 && double(count) / info->sampleRate > kDeliverySeconds) Deliver(i, info, count);
    }
}
