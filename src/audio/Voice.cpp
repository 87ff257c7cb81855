/*
 * Manages the voices that play sounds, each tied to one mixer source by its slot. A play takes a
 * voice from Audio_AllocVoice, fills it and its source through Setup, and becomes active in
 * StartVoice. Stops either fade, with the tick in Audio_UpdateVoices finishing them, or end at
 * once through Audio_ReleaseVoice. Ogg voices are started, paused and stopped through COggAudio,
 * the others directly on their source. A source that runs out by itself does not clear the active
 * flag here, so queries and allocation also ask the source for its state.
 */
#include "audio/Voice.h"

#include "audio/buses/AudioBusManager.h"
#include "audio/AudioEngine.h"
#include "audio/Emitter.h"
#include "audio/EndOfPlaybackManager.h"
#include "audio/Listener.h"
#include "audio/mixer/MixerContext.h"
#include "audio/PlaySoundParams.h"
#include "audio/Sound.h"
#include "audio/buffers/PlayQueue.h"
#include "audio/groups/AudioGroupList.h"
#include "audio/ogg/OggAudio.h"
#include "runtime/diagnostics/Console.h"

// Slots are appended in Audio_AllocVoice and filled straight away. Many loops below use an entry
// without a null test, so a slot within the count must hold a voice.
cOwningArrayDelete<CNoise*> VoiceTable;

namespace {

// Ids are handed out once per set-up and never reused while the program runs.
int32_t s_nextVoiceId = kVoiceIdBase + 1;

// Priority of a fading voice: below any request, so it is the first to be taken.
constexpr float kFadingPriority = -1000000000.0f;

// A faded stop's countdown, and the count at which the tick ends the voice.
constexpr int32_t kFadeStart = 1;
constexpr int32_t kFadeEnd = 3;

bool IsQueueId(int32_t sound) { return sound >= kPlayQueueIdBase && sound < kStreamIdBase; }

// The state starts as AL_INITIAL, so a query that writes nothing reads as a source that has not
// been started.
int32_t SourceState(const CNoise* voice) {
    int32_t state = AL_INITIAL;
    alGetSourcei(voice->Source(), AL_SOURCE_STATE, &state);
    return state;
}

// A paused source counts as in use, which keeps its voice from being recycled.
bool IsPlayingOrPaused(const CNoise* voice) {
    const int32_t state = SourceState(voice);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// Calls apply on every voice slot that the id names: each voice of a sound id, or the voice of a
// voice id.
template <typename Apply>
void ForEachNamed(int32_t id, Apply apply) {
    // Audio_FindVoice skips inactive and fading voices, so a voice id stops working as soon as its
    // fade begins.
    if (id >= kVoiceIdBase) {
        if (CNoise* voice = Audio_FindVoice(id)) apply(voice);
        return;
    }
    // A sound id also matches inactive and fading slots, which keep their last sound, so apply has
    // to filter for itself.
    for (int64_t i = 0; i < VoiceTable.count; ++i) {
        if (CNoise* voice = VoiceTable.items[i]; voice && voice->sound == id) apply(voice);
    }
}

template <typename Test>
bool AnyVoice(Test test) {
    for (int64_t i = 0; i < VoiceTable.count; ++i) {
        if (const CNoise* voice = VoiceTable.items[i]; voice && test(voice)) return true;
    }
    return false;
}

// The format takes the sound id first and the error code second. alGetError also clears the error,
// so a code left by an earlier unchecked call can be reported here.
void LogError(const char* format, int32_t sound) {
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) g_DebugConsole->Output(format, sound, error);
}

}  // namespace

int32_t CNoise::Source() const { return Audio_SourceId(sourceSlot); }

// Multiplies the four gains, with 1 for a missing sound or emitter. Voice 0.5, sound 0.8, emitter
// 1 and group 0.5 give 0.2, and a voice gain of 0 silences the result whatever the others are.
float CNoise::GetGain(const CNoise* voice) {
    const cAudio_Sound* sound = Audio_GetSound(voice->sound);
    float gain = AudioGainRamp::Get(&voice->gain);
    gain *= sound ? AudioGainRamp::Get(&sound->gain) : 1.0f;
    gain *= voice->emitter ? voice->emitter->gain : 1.0f;
    gain *= sound ? AudioGroupList::GainOf(sound->group) : 1.0f;
    return gain;
}

// Pitches multiply as well, but audio groups have no part: sound 2, voice 0.5 and emitter 1.5 give
// 1.5.
float CNoise::GetPitch(const CNoise* voice) {
    const cAudio_Sound* sound = Audio_GetSound(voice->sound);
    return (sound ? sound->pitch : 1.0f) * voice->pitch * (voice->emitter ? voice->emitter->pitch : 1.0f);
}

// Exactly -1 means that the play gave no offset, so 0 is a real request to begin at the start and
// overrides the sound's own start position.
float CNoise::GetStartOffset(const CNoise* voice) {
    if (voice->offset != -1.0f) return voice->offset;
    const cAudio_Sound* sound = Audio_GetSound(voice->sound);
    return sound ? sound->startPosition : 0.0f;
}

AudioBus* CNoise::GetBus(const CNoise* voice) {
    if (voice->emitter) return voice->emitter->bus;
    const AudioBusManager* manager = AudioBusManager_Get();
    return manager ? manager->GetMainBus() : nullptr;
}

// Needs a sound record, and an emitter record for the OnEmitter kind. The voice's fields are
// written before ApplySourceParams, which reads them back through the gain, pitch, offset and bus
// getters. The voice is not marked active here; StartVoice does that once the play has begun.
void CNoise::Setup(CNoise* voice, const SPlaySoundParams& params) {
    const cAudio_Sound* sound = params.soundRecord;
    voice->stopCountdown = 0;
    // The new id cuts off scripts that still hold the id of the slot's previous play.
    voice->voiceId = s_nextVoiceId++;
    voice->sound = params.sound;
    voice->priority = params.priority;
    voice->loop = !sound->isQueue && params.loop;
    AudioGainRamp::Init(&voice->gain, params.gain);
    voice->offset = params.offset;
    voice->pitch = params.pitch;
    voice->listenerMask = params.listenerMask;
    voice->emitter = params.emitterRecord;
    voice->loopStart = sound->loopStart;
    voice->loopEnd = sound->loopEnd;
    if (params.kind == SPlaySoundParams::OnEmitter) CEmitter::AddVoice(params.emitterRecord, voice);
    ApplySourceParams(voice, params);
}

// Sets up the source for one of three kinds of sound. An Ogg source gets its own looping turned
// off, a plain sound gets its buffer, offset and loop points, and a queue's source keeps its
// buffers, since assigning AL_BUFFER would drop what is queued on it.
void CNoise::ApplySourceParams(CNoise* voice, const SPlaySoundParams& params) {
    const cAudio_Sound* sound = params.soundRecord;
    const int32_t source = voice->Source();
    if (cAudio_Sound::IsOgg(sound)) {
        alSourcei(source, AL_LOOPING, 0);
    } else if (!sound->isQueue) {
        // Mixer buffers of -1 and 0 both become 0, which detaches whatever the source's last user
        // left. The offset and loop points follow because they refer to the attached buffer.
        alSourcei(source, AL_BUFFER, sound->mixerBuffer > 0 ? sound->mixerBuffer : 0);
        alSourcef(source, AL_SEC_OFFSET, GetStartOffset(voice));
        alSourcei(source, AL_LOOPING, params.loop ? 1 : 0);
        alSourced(source, AL_BUFFER_LOOP_START, voice->loopStart);
        alSourced(source, AL_BUFFER_LOOP_END, voice->loopEnd);
    }
    alSourcef(source, AL_GAIN, GetGain(voice));
    alSourcef(source, AL_PITCH, GetPitch(voice));
    alSourceSetBus(source, GetBus(voice));
    alSetPlayListenerMask(uint32_t(voice->listenerMask));
    // A relative position of zero puts the source at the listener, so a plain sound is neither
    // panned nor weakened by distance.
    if (params.kind == SPlaySoundParams::Plain) {
        alSourcef(source, AL_MAX_DISTANCE, 100000.0f);
        alSourcei(source, AL_SOURCE_RELATIVE, 1);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        return;
    }
    const bool onEmitter = params.kind == SPlaySoundParams::OnEmitter;
    const CEmitter* emitter = params.emitterRecord;
    alSourcef(source, AL_MAX_DISTANCE, onEmitter ? emitter->falloffMax : params.falloffMax);
    // Sources are reused, so the relative flag that a plain sound may have set has to be turned
    // off again.
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    if (onEmitter) {
        alSource3f(source, AL_POSITION, emitter->x, emitter->y, emitter->z);
        alSource3f(source, AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
    } else {
        alSource3f(source, AL_POSITION, params.x, params.y, params.z);
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    }
    alSourcef(source, AL_REFERENCE_DISTANCE, onEmitter ? emitter->falloffReference : params.falloffReference);
    alSourcef(source, AL_ROLLOFF_FACTOR, onEmitter ? emitter->falloffFactor : params.falloffFactor);
    alSourcei(source, AL_DISTANCE_MODEL, Audio_GetFalloffModelAL());
}

// Expects a voice already filled by Setup. A queue starts whatever it holds, an Ogg sound starts
// when COggAudio gives it a channel, and any other sound needs a mixer buffer above 0.
bool cAudio_Sound::StartVoice(cAudio_Sound* sound, CNoise* voice) {
    if (Audio_NoAudio()) return false;
    bool started = false;
    if (sound->isQueue) {
        // The mask call names no source, so this voice's mask is set again right before its play.
        alSetPlayListenerMask(uint32_t(voice->listenerMask));
        alSourcePlay(voice->Source());
        started = true;
    } else if (cAudio_Sound::IsOgg(sound)) {
        if (sound->streamed) Ogg_ResolveStreamPath(sound);
        // The last argument is the sync group; -1 plays the sound outside any group.
        started = COggAudio::PlaySound(sound, voice, -1) != -1;
    } else if (sound->mixerBuffer > 0) {
        alBufferSetName(sound->mixerBuffer, sound->fileName);
        alSourcePlay(voice->Source());
        started = true;
    }
    if (started) {
        voice->stoppedByRequest = false;
        voice->ogg = cAudio_Sound::IsOgg(sound);
        voice->active = true;
    } else if (voice->emitter) {
        // Setup has already put the voice on its emitter's list, so a sound that cannot start has
        // to be taken off it.
        CEmitter::RemoveVoice(voice->emitter, voice);
        voice->emitter = nullptr;
    }
    return started;
}

// Tries four sources in order: the queue's own earlier voice, a slot that is free or has run out,
// a new slot below the voice limit, and last a voice of lower priority. Null means that audio is
// off or that no voice may be taken.
CNoise* Audio_AllocVoice(int32_t sound, float priority) {
    if (Audio_NoAudio()) return nullptr;
    const int64_t slots = VoiceTable.count;
    const cAudio_Sound* record = Audio_GetSound(sound);
    const bool oggRequest = record && cAudio_Sound::IsOgg(record);
    // A queue goes back to the source it used before, as its buffers may still be queued there. If
    // that voice is still playing or paused, the general search below takes over.
    if (record && record->isQueue) {
        if (CNoise* voice = Audio_FindVoiceForSound(sound)) {
            const cAudio_Sound* playing = Audio_GetSound(voice->sound);
            if (!voice->active || !playing || (!cAudio_Sound::IsOgg(playing) && !IsPlayingOrPaused(voice)))
                return voice;
        }
    }
    for (int64_t i = 0; i < slots; ++i) {
        CNoise* voice = VoiceTable.items[i];
        if (IsQueueId(voice->sound)) {
            // A queue's source that still holds buffers is passed over even when its voice is
            // inactive, since another sound would disturb them.
            if (Mixer_SourceInt(voice->Source(), AL_BUFFERS_QUEUED) > 0) continue;
        }
        if (!voice->active) return voice;
        // An Ogg voice is judged by its active flag alone. Other voices may have run out unnoticed
        // and are released here, when their slot is needed.
        if (!voice->ogg) {
            const int32_t state = SourceState(voice);
            if (state == AL_STOPPED || state == AL_INITIAL) {
                Audio_ReleaseVoice(voice);
                return voice;
            }
        }
    }
    if (slots < Audio_GetVoiceLimit()) {
        auto* voice = new CNoise;
        // The slot index is also the source index, so the voice must stay at this position.
        voice->sourceSlot = int32_t(slots);
        voice->listenerMask = Audio_GetDefaultListenerMask();
        VoiceTable.SetLength(slots + 1);
        VoiceTable.items[slots] = voice;
        return voice;
    }
    if (slots == 0) return nullptr;
    CNoise* best = nullptr;
    float limit = priority;
    for (int64_t i = 0; i < slots; ++i) {
        CNoise* voice = VoiceTable.items[i];
        // The limit drops to each voice taken as best, so the lowest priority wins: a request of 5
        // against 3, 1 and 4 takes the 1. Equal priority is not enough, and an Ogg voice gives way
        // only to an Ogg request.
        if (limit > voice->priority && (!voice->ogg || oggRequest)) {
            best = voice;
            limit = voice->priority;
        }
    }
    if (best) Audio_StopVoice(best, true);
    return best;
}

// A faded stop silences the voice and leaves the real stop to the tick; an immediate one stops the
// source now. Inactive voices are ignored except those of queues, whose buffers may still have to
// be returned.
void Audio_StopVoice(CNoise* voice, bool immediate) {
    if (Audio_NoAudio() || !voice || (!voice->active && !IsQueueId(voice->sound))) return;
    const bool queue = IsQueueId(voice->sound);
    if (!immediate) {
        // A repeated faded stop must not restart the countdown or report the voice a second time.
        if (voice->stopCountdown != 0) return;
        voice->stopCountdown = kFadeStart;
        AudioGainRamp::Init(&voice->gain, 0.0f);
        voice->priority = kFadingPriority;
        // The gain is sent here because the tick skips gain updates for a voice that is counting
        // down.
        alSourcef(voice->Source(), AL_GAIN, CNoise::GetGain(voice));
        if (!queue) EndOfPlayback().VoiceStopped(voice->sourceSlot);
        return;
    }
    // A voice that faded first was reported when the fade began, so the tick's final stop, with
    // the count at 3, does not report it again.
    if (!queue && voice->stopCountdown <= 0) EndOfPlayback().VoiceStopped(voice->sourceSlot);
    voice->stoppedByRequest = true;
    // An Ogg voice is released by the Ogg manager's update once its channel has stopped.
    if (const cAudio_Sound* sound = Audio_GetSound(voice->sound); sound && cAudio_Sound::IsOgg(sound)) {
        COggAudio::Stop(voice->sourceSlot);
        return;
    }
    // The source has to stop before the release, because OpenAL refuses to change the buffer of a
    // playing or paused source.
    alSourceStop(voice->Source());
    LogError("Error stopping sound %d error code %d\n", voice->sound);
    Audio_ReleaseVoice(voice);
}

// Makes the slot free for Audio_AllocVoice. The sound id stays in place, which lets a queue find
// its old voice again.
void Audio_ReleaseVoice(CNoise* voice) {
    voice->active = false;
    voice->stopCountdown = 0;
    voice->stoppedByRequest = false;
    if (voice->emitter) CEmitter::RemoveVoice(voice->emitter, voice);
    voice->emitter = nullptr;
    // The queue's buffers are given back before AL_BUFFER is set to 0, as that empties the
    // source's queue.
    Audio_ReturnQueueBuffers(voice, voice->sound, true);
    alSourcei(voice->Source(), AL_BUFFER, 0);
}

void Audio_StopSound(int32_t id) {
    if (Audio_NoAudio() || !Audio_Enabled()) return;
    ForEachNamed(id, [id](CNoise* voice) {
        // By sound id, voices already asked to stop but not yet released are left alone.
        if (id >= kVoiceIdBase || !voice->stoppedByRequest) Audio_StopVoice(voice, false);
    });
}

void Audio_StopAll(bool immediate) {
    for (int64_t i = 0; i < VoiceTable.count; ++i) Audio_StopVoice(VoiceTable.items[i], immediate);
}

// The stops fade, so the voices stay active for a while and Audio_GroupHasNoVoices keeps answering
// false until they are released.
void Audio_GroupStopAll(int32_t group) {
    for (int64_t i = 0; i < VoiceTable.count; ++i) {
        CNoise* voice = VoiceTable.items[i];
        const cAudio_Sound* sound = Audio_GetSound(voice->sound);
        if (voice->active && sound && sound->group == group) Audio_StopVoice(voice, false);
    }
}

bool Audio_GroupHasNoVoices(int32_t group) {
    return !AnyVoice([group](const CNoise* voice) {
        const cAudio_Sound* sound = Audio_GetSound(voice->sound);
        return voice->active && sound && sound->group == group;
    });
}

int32_t Audio_PlayInSyncGroup(int32_t group, int32_t sound) {
    if (Audio_NoAudio() || !Audio_Enabled()) return -1;
    cAudio_Sound* record = Audio_GetSound(sound);
    if (!record) {
        g_DebugConsole->Output("Error: no sound exists for soundid %d\n", sound);
        return -1;
    }
    if (!cAudio_Sound::IsOgg(record)) {
        g_DebugConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroupList::IsLoaded(record->group)) {
        g_DebugConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(sound), record->group);
        return -1;
    }
    if (record->streamed) Ogg_ResolveStreamPath(record);
    // No voice is passed, unlike in StartVoice; the sync group takes its place.
    return COggAudio::PlaySound(record, nullptr, group);
}

void Audio_PauseVoice(CNoise* voice) {
    if (!voice || !voice->active || !Audio_GetSound(voice->sound)) return;
    if (voice->ogg) {
        COggAudio::Pause(voice->sourceSlot);
        return;
    }
    if (SourceState(voice) != AL_PLAYING) return;
    alSourcePause(voice->Source());
    LogError("Error pausing sound %d error code %d\n", voice->sound);
}

void Audio_ResumeVoice(CNoise* voice) {
    if (!voice) return;
    if (voice->ogg) {
        COggAudio::Resume(voice->sourceSlot, voice);
        return;
    }
    // alSourcePlay on a playing source would restart it and on a stopped one would play it again,
    // so only a paused source goes on.
    if (SourceState(voice) != AL_PAUSED) return;
    alSetPlayListenerMask(uint32_t(voice->listenerMask));
    alSourcePlay(voice->Source());
    LogError("Error resuming sound %d error code %d\n", voice->sound);
}

void Audio_PauseSound(int32_t id) { ForEachNamed(id, Audio_PauseVoice); }
void Audio_ResumeSound(int32_t id) { ForEachNamed(id, Audio_ResumeVoice); }

void Audio_PauseAll() {
    for (int64_t i = 0; i < VoiceTable.count; ++i) {
        if (VoiceTable.items[i]->active) Audio_PauseVoice(VoiceTable.items[i]);
    }
}

void Audio_ResumeAll() {
    for (int64_t i = 0; i < VoiceTable.count; ++i) {
        // Audio_ResumeVoice does not test the active flag itself, so free slots are filtered out
        // here.
        if (VoiceTable.items[i]->active) Audio_ResumeVoice(VoiceTable.items[i]);
    }
}

CNoise* Audio_FindVoice(int32_t voiceId) {
    for (int64_t i = 0; i < VoiceTable.count; ++i) {
        CNoise* voice = VoiceTable.items[i];
        if (voice->active && voice->stopCountdown == 0 && voice->voiceId == voiceId) return voice;
    }
    return nullptr;
}

CNoise* Audio_FindVoiceForSound(int32_t sound) {
    for (int64_t i = 0; i < VoiceTable.count; ++i) {
        CNoise* voice = VoiceTable.items[i];
        if (voice->stopCountdown == 0 && voice->sound == sound) return voice;
    }
    return nullptr;
}

// For an Ogg voice the active flag is enough. Other voices must ask the source, because one that
// has run out stays active until its slot is reused. Paused voices count as playing.
bool Audio_VoiceIsPlaying(const CNoise* voice) {
    return voice->active && Audio_GetSound(voice->sound) && (voice->ogg || IsPlayingOrPaused(voice));
}

bool Audio_IsPlaying(int32_t id) {
    if (Audio_NoAudio() || !Audio_Enabled()) return false;
    if (id >= kVoiceIdBase) {
        const CNoise* voice = Audio_FindVoice(id);
        return voice && Audio_VoiceIsPlaying(voice);
    }
    return AnyVoice([id](const CNoise* voice) {
        return voice->stopCountdown == 0 && voice->sound == id && Audio_VoiceIsPlaying(voice);
    });
}

bool Audio_IsPaused(int32_t id) {
    if (Audio_NoAudio() || !Audio_Enabled()) return false;
    if (id >= kVoiceIdBase) {
        const CNoise* voice = Audio_FindVoice(id);
        return voice && SourceState(voice) == AL_PAUSED;
    }
    // Fading voices are not excluded here, unlike in Audio_IsPlaying.
    return AnyVoice([id](const CNoise* voice) {
        return voice->active && voice->sound == id && SourceState(voice) == AL_PAUSED;
    });
}

// A sound id exists while its record does, playing or not; a voice id exists only while its voice
// is playing or paused.
bool Audio_Exists(int32_t id) {
    if (Audio_NoAudio()) return false;
    if (id < kVoiceIdBase) return Audio_GetSound(id) != nullptr;
    const CNoise* voice = Audio_FindVoice(id);
    return voice && Audio_VoiceIsPlaying(voice);
}

// Runs once per tick. A faded stop sets the count to 1, the first tick makes it 2 and the second
// makes it 3, which stops the voice for real. Voices without a stop get their combined gain sent
// again, so changes to sound, emitter or group gain are heard.
void Audio_UpdateVoices() {
    for (int64_t i = 0; i < VoiceTable.count; ++i) {
        CNoise* voice = VoiceTable.items[i];
        if (!voice->active) continue;
        if (voice->stopCountdown != 0) {
            if (++voice->stopCountdown > kFadeEnd) {
                // Reached when the voice is still active a tick after its final stop, as an Ogg
                // voice waiting for release can be. The count goes from 4 back to 0.
                voice->stopCountdown = 0;
            } else if (voice->stopCountdown == kFadeEnd) {
                Audio_StopVoice(voice, true);
            }
            continue;
        }
        AudioGainRamp::Update(&voice->gain);
        if (voice->active && voice->Source() != 0) alSourcef(voice->Source(), AL_GAIN, CNoise::GetGain(voice));
    }
}
