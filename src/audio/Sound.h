#pragma once

#include "audio/AudioGainRamp.h"
#include "data/buffers/BufferManager.h"
#include "runtime/containers/OwningArray.h"

#include <cstdint>

struct CNoise;
class GameDataView;

// Where script-visible sound ids start for each kind; voices start at kVoiceIdBase + 1.
inline constexpr int32_t kBufferSoundIdBase = 100000;
inline constexpr int32_t kPlayQueueIdBase = 200000;
inline constexpr int32_t kStreamIdBase = 300000;
inline constexpr int32_t kVoiceIdBase = 400000;

// One playable thing: a sound asset, a buffer sound, a play queue or a stream.
struct cAudio_Sound {
    ~cAudio_Sound();

    char* fileName = nullptr;
    AudioGainRamp gain;
    float pitch = 1.0f;
    double loopStart = 0.0;
    double loopEnd = 0.0;  // 0: the end of the sound
    const uint8_t* audioData = nullptr;  // the AUDO entry: a u32 byte count, then the bytes
    int32_t bufferIndex = 0;
    BufferHold bufferHold{0, 0};  // a buffer sound's hold on its script buffer
    int32_t audioIndex = 0;
    int32_t mixerBuffer = 0;  // -1 or 0: none
    bool streamed = false;
    bool compressed = false;
    bool decompressOnLoad = false;
    bool destroyed = false;
    const uint8_t* oggData = nullptr;
    int32_t oggSize = 0;
    char* resolvedPath = nullptr;
    float length = -1.0f;
    int32_t sampleRate = 0;
    int32_t channels = 1;
    float startPosition = 0.0f;
    int32_t group = 0;
    int32_t queueFormat = 0;
    int32_t queueChannels = 0;
    CNoise* queueVoice = nullptr;
    bool isQueue = false;

    static bool IsOgg(const cAudio_Sound* sound) { return sound->streamed || sound->compressed; }
    // Makes the sound playable when it belongs to the group (or when no groups exist).
    static void Prepare(cAudio_Sound* sound, int32_t group);
    // Starts the voice's source on the sound; false when the sound cannot play.
    static bool StartVoice(cAudio_Sound* sound, CNoise* voice);
    // Loop points in seconds, held within the sound: a loop end of 0 or below is the sound's end,
    // a loop start stays below the effective end.
    static void SetLoopStart(cAudio_Sound* sound, double seconds);
    static void SetLoopEnd(cAudio_Sound* sound, double seconds);
    // The loop end when set, else the length.
    static double GetEffectiveLoopEnd(const cAudio_Sound* sound);
    // Deletes a live mixer buffer and leaves -1.
    static void FreeBuffer(cAudio_Sound* sound);
};

extern cOwningArrayDelete<cAudio_Sound*> SoundTable;
extern cOwningArrayDelete<cAudio_Sound*> BufferSoundTable;
extern cOwningArrayDelete<cAudio_Sound*> PlayQueueTable;
extern cOwningArrayDelete<cAudio_Sound*> StreamTable;

// The sound of an id of any kind; null for a negative id, a missing entry or a destroyed stream.
cAudio_Sound* Audio_GetSound(int32_t id);
// "<undefined>" outside the name table or while audio is off; a voice id names its sound.
const char* Audio_GetName(int32_t id);
const char* Audio_GetNameByIndex(int32_t index);
// The last sound asset of exactly that name; -1 when none.
int32_t Audio_FindSoundByName(const char* name);

// Reads "SOND": the sound records and their names. False (with the view failed) for a damaged chunk.
bool Audio_Load(GameDataView& file, uint32_t offset, uint32_t length);
// Reads an "AUDO" chunk whose entry offsets count from the start of file: every sound of the group
// gets its entry. False (with the view failed) for a damaged chunk.
bool Audio_WAVs(GameDataView& file, uint32_t offset, uint32_t length, int32_t group);

void Audio_PrepareSounds();
void Audio_PrepareGroupSounds(int32_t group);

// Empties the sound tables and the names (shutdown).
void Audio_FreeSounds();

// The SOND reader's writes to the name table: the table's length, and one entry (a copy).
void Audio_SetSoundCount(int32_t count);
void Audio_SetSoundName(int32_t index, const char* name);
