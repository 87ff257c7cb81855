#pragma once

#include "audio/AudioGainRamp.h"

#include <cstdint>

struct cAudio_Sound;
struct Thread;
class GameDataView;

enum AudioGroupState : int32_t { Unloaded = 0, Loading = 1, Loaded = 2, Unloading = 3 };

// One audio group: its sounds, the group file holding their audio while it is loaded, the load
// thread that prepares them, and a gain ramp applied to every voice of its sounds.
struct CAudioGroup {
    ~CAudioGroup();

    int32_t state = Unloaded;
    int32_t index = 0;
    int32_t soundCount = 0;
    int32_t soundsFilled = 0;
    int32_t prepared = 0;  // written by the load thread only
    int32_t progress = 0;  // guarded by the thread record's mutex
    bool threadStarted = false;
    uint8_t* fileData = nullptr;
    char* name = nullptr;
    Thread* thread = nullptr;
    cAudio_Sound** sounds = nullptr;
    AudioGainRamp gain;

    void SetName(const char* text);
    float GetGain() const { return AudioGainRamp::Get(&gain); }
    void SetGain(float value, int32_t milliseconds);
    // After each sound of a load is prepared, on the thread preparing them.
    void SoundPrepared();
};

// The table of audio groups, built from the data file's "AGRP" chunk; empty when there is none or
// audio is off. Group 0 lives in the data file itself and always counts as loaded. Main thread.
class AudioGroupList {
public:
    static void Create(int32_t count);
    static void Free();
    static int32_t Count();
    // Each group takes its sounds from the table, in table order (once, at audio start-up).
    static void AssignSounds(cAudio_Sound* const* sounds, int64_t count);
    static CAudioGroup* Get(int32_t index);
    static const char* GetName(int32_t index);
    static bool IsLoaded(int32_t index);
    static double GetLoadProgress(int32_t index);
    // Reads "audiogroup<index>.dat" and prepares its sounds on the load thread.
    static bool Load(int32_t index);
    static bool Unload(int32_t index);
    // Each audio tick: finishes loads and unloads, posts "audiogroup_load", moves the gain ramps.
    static void Update();
    // The gain of a sound's group: 1 for a missing group.
    static float GainOf(int32_t index);

private:
    static void LoadThread(Thread* thread);
};

// Reads the "AGRP" chunk: the group table and each group's name. False for a damaged chunk.
bool AudioGroup_Load(GameDataView& file, uint32_t offset, uint32_t length);
