#include "audio/PlaySoundParams.h"

#include "audio/AudioEngine.h"
#include "audio/Emitter.h"
#include "audio/EndOfPlaybackManager.h"
#include "audio/Sound.h"
#include "audio/groups/AudioGroupList.h"
#include "audio/Voice.h"
#include "runtime/diagnostics/Console.h"

void SPlaySoundParams::InitCommon(int32_t soundId, int32_t emitterId, float requestPriority, bool requestLoop) {
    sound = soundId;
    soundRecord = Audio_GetSound(soundId);
    emitter = emitterId;
    emitterRecord = emitterId >= 0 && emitterId < EmitterTable.count ? EmitterTable.items[emitterId] : nullptr;
    loop = requestLoop;
    priority = requestPriority;
    gain = 1.0f;
    offset = -1.0f;
    pitch = 1.0f;
    listenerMask = emitterRecord ? emitterRecord->listenerMask : 1;
}

void SPlaySoundParams::InitPlain(int32_t soundId, float requestPriority, bool requestLoop) {
    *this = SPlaySoundParams{};
    kind = Plain;
    falloffReference = 0.0f;
    InitCommon(soundId, -1, requestPriority, requestLoop);
}

void SPlaySoundParams::InitAtPosition(int32_t soundId, float px, float py, float pz, float reference, float max,
                                      float factor, float requestPriority, bool requestLoop) {
    *this = SPlaySoundParams{};
    kind = AtPosition;
    x = px;
    y = py;
    z = pz;
    falloffReference = reference;
    falloffMax = max;
    falloffFactor = factor;
    InitCommon(soundId, -1, requestPriority, requestLoop);
}

void SPlaySoundParams::InitOnEmitter(int32_t soundId, int32_t emitterId, float requestPriority, bool requestLoop) {
    *this = SPlaySoundParams{};
    kind = OnEmitter;
    InitCommon(soundId, emitterId, requestPriority, requestLoop);
}

bool SPlaySoundParams::CheckInvalid(const SPlaySoundParams& params) {
    if (Audio_NoAudio() || !Audio_Enabled()) return true;
    if (!params.soundRecord) {
        g_DebugConsole->Output("Error: No sound found for asset index %d\n", params.sound);
        return true;
    }
    if (!AudioGroupList::IsLoaded(params.soundRecord->group)) {
        g_DebugConsole->Output("Error: Audio group for %s (%d) is not loaded\n", Audio_GetName(params.sound),
                               params.soundRecord->group);
        return true;
    }
    if (params.kind == OnEmitter) {
        if (!params.emitterRecord) {
            g_DebugConsole->Output("Error: No emitter found for index %d\n", params.emitter);
            return true;
        }
        if (!params.emitterRecord->active) {
            g_DebugConsole->Output("Error: Emitter %d is inactive\n", params.emitter);
            return true;
        }
    }
    return false;
}

int32_t SPlaySoundParams::Play(const SPlaySoundParams& params) {
    if (CheckInvalid(params)) return -1;
    CNoise* voice = Audio_AllocVoice(params.sound, params.priority);
    if (!voice) return -1;
    Audio_CheckALError("Before playing sound");
    CNoise::Setup(voice, params);
    if (!cAudio_Sound::StartVoice(params.soundRecord, voice)) return -1;
    Audio_CheckALError("After playing sound");
    if (!params.soundRecord->isQueue) EndOfPlayback().AddVoice(voice->sourceSlot, voice->voiceId, params.sound);
    return voice->voiceId;
}
