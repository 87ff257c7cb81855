#pragma once

#include <cstdint>
#include <string>

// Captures chosen parts of the keyboard and mouse state frame by frame, with the random
// generator's state at the start, saves them compressed into the save area, and plays such a
// recording back into the frame's state. Recording and playing exclude each other. Main thread
// only, inside IO_Update and the builtins.

inline constexpr int32_t INPUT_RECORDING_VERSION = 20817;

// Bits of the flags: what each frame holds.
enum InputRecorderFlags : int32_t {
    INPUT_RECORD_MOUSE = 0x1,         // device 0's mouse
    INPUT_RECORD_ALL_MICE = 0x2,      // all ten devices (wins over bit 0)
    INPUT_RECORD_KEYBOARD = 0x4,
};

class InputRecorder {
public:
    // Refused while playing, recording, or while an unsaved recording still holds its buffer.
    void StartRecording(int32_t recordFlags);
    // Appends the frame's state.
    void RecordFrame();
    // Ends recording and writes the compressed recording as the whole file in the save area.
    void Save(const char* fileName);
    // Reads a recording from the save area (else the game's folder) and restores the random
    // generator from it. A file that is not a complete recording of this version is refused with
    // its console line; its playback then ends in the first frame.
    void Load(const char* fileName);
    void StartPlayback();
    // Overwrites the frame's state with the next recorded frame; at the end playback stops and
    // the game is told.
    void PlaybackFrame();

    std::string name;
    int32_t recordBuffer = -1;
    int32_t playbackBuffer = -1;
    int32_t frameCount = 0;
    int32_t headerPosition = 0;  // of the frame count in the record buffer
    int32_t playbackDataSize = 0;
    int32_t flags = 0;
    int32_t frameIndex = 0;
    bool playing = false;
    bool recording = false;
};

// Made at program start; lives for the whole run.
extern InputRecorder g_InputRecorder;

// Bytes of one recorded frame with these flags.
int32_t InputRecorder_FrameSize(int32_t flags);
