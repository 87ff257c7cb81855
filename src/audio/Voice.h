#pragma once

#include "audio/AudioGainRamp.h"
#include "runtime/containers/OwningArray.h"

#include <cstdint>

class AudioBus;
struct CEmitter;
struct SPlaySoundParams;

// One playing instance of a sound on one mixer source: voice slot i always uses source i.
struct CNoise {
    bool active = false;
    int32_t stopCountdown = 0;  // 1 after a faded stop, counted up by the tick
    bool ogg = false;
    bool stoppedByRequest = false;
    int32_t sourceSlot = -1;
    int32_t voiceId = 0;
    int32_t sound = 0;
    float priority = 1.0f;
    bool loop = false;
    AudioGainRamp gain;
    float offset = 0.0f;  // seconds; -1 none
    float pitch = 1.0f;
    int32_t listenerMask = 1;
    CEmitter* emitter = nullptr;
    double loopStart = 0.0;
    double loopEnd = 0.0;

    static void Setup(CNoise* voice, const SPlaySoundParams& params);
    static void ApplySourceParams(CNoise* voice, const SPlaySoundParams& params);
    // Voice x sound x emitter x audio-group gain.
    static float GetGain(const CNoise* voice);
    static float GetPitch(const CNoise* voice);
    static float GetStartOffset(const CNoise* voice);
    static AudioBus* GetBus(const CNoise* voice);
    static int32_t GetListenerMask(const CNoise* voice) { return voice->listenerMask; }
    // Loop flag and loop points (seconds) of a playing voice; setting or reading them on a voice
    // that is inactive, fading or without a source does nothing or gives 0 (false).
    static void SetLoop(CNoise* voice, bool loop);
    static bool GetLoop(const CNoise* voice);
    static void SetLoopStart(CNoise* voice, double seconds);
    static void SetLoopEnd(CNoise* voice, double seconds);
    static double GetLoopStart(const CNoise* voice);
    static double GetLoopEnd(const CNoise* voice);
    // The loop end when set, else the length of the voice's sound.
    static double GetEffectiveLoopEnd(const CNoise* voice);
    int32_t Source() const;
};

extern cOwningArrayDelete<CNoise*> VoiceTable;

// A voice to play the sound on: a free one, a new one, or one stolen from a lower priority.
CNoise* Audio_AllocVoice(int32_t sound, float priority);

void Audio_StopVoice(CNoise* voice, bool immediate);
void Audio_ReleaseVoice(CNoise* voice);
// A sound id fades every voice of the sound, a voice id that voice.
void Audio_StopSound(int32_t id);
void Audio_StopAll(bool immediate);
void Audio_GroupStopAll(int32_t group);
bool Audio_GroupHasNoVoices(int32_t group);

// Adds the Ogg sound as a track of the sync group; the track index, -1 when it cannot join.
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t sound);

void Audio_PauseVoice(CNoise* voice);
void Audio_ResumeVoice(CNoise* voice);
void Audio_PauseSound(int32_t id);
void Audio_ResumeSound(int32_t id);
void Audio_PauseAll();
void Audio_ResumeAll();

// The active voice with that id and no stop under way.
CNoise* Audio_FindVoice(int32_t voiceId);
// The first voice of the sound with no stop under way, active or not.
CNoise* Audio_FindVoiceForSound(int32_t sound);
bool Audio_VoiceIsPlaying(const CNoise* voice);
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
bool Audio_Exists(int32_t id);

// The voice pass of the tick: faded voices end on their second tick, the others get their gains.
void Audio_UpdateVoices();
