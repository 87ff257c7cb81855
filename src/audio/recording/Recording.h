#pragma once

#include "runtime/containers/OwningArray.h"

#include <cstdint>

struct ALCdevice_struct;

// Recording from the capture devices into script buffers, delivered by the audio tick as async
// event 73. A recording's id is its index in RecordingTable. Main thread.

inline constexpr int32_t ASYNC_EVENT_AUDIO_RECORDING = 73;

// One capture device's name, as the mixer lists it.
struct SRecordingDevice {
    ~SRecordingDevice();
    char* name = nullptr;
};

struct SRecordingInfo {
    ~SRecordingInfo();
    int32_t sampleRate = 0;
    int32_t format = 0;
    char* deviceName = nullptr;
    bool recording = false;
    ALCdevice_struct* captureDevice = nullptr;
};

extern cOwningArrayDelete<SRecordingDevice*> RecorderDeviceTable;
extern cOwningArrayDelete<SRecordingInfo*> RecordingTable;

// Rebuilds the device list from the mixer; answers the count.
int32_t Audio_EnumerateRecorders();
// A new ds_map describing the device, or -1 (with a console line) when there is none.
int32_t Audio_GetRecorderInfo(int32_t index);
// Opens and starts the device; answers the recording's id or -1.
int32_t Audio_StartRecording(int32_t deviceIndex);
// Stops and closes the recording's device and frees its slot; 0, or -1 when it is not recording.
int32_t Audio_StopRecording(int32_t id);
// Stops every recording and empties the tables (shutdown).
void Audio_StopAllRecordings();
// The tick's recording pass: more than a tenth of a second waiting becomes a buffer and an event.
void Audio_UpdateRecordings();
