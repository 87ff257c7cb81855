/*
 * Keeps the game's audio emitters, each a position, velocity, falloff, gain, pitch, listener mask
 * and bus shared by the voices attached to it. An emitter's id is its slot in EmitterTable, and a
 * freed emitter stays there inactive until Audio_CreateEmitter reuses it. Setters for falloff,
 * gain, pitch and mask reach the playing voices at once, while position and velocity wait for
 * Audio_UpdateEmitters. That same pass detaches voices that have finished.
 */
#include "audio/Emitter.h"

#include "audio/buses/AudioBus.h"
#include "audio/buses/AudioBusManager.h"
#include "audio/AudioEngine.h"
#include "audio/Listener.h"
#include "audio/mixer/MixerContext.h"
#include "audio/Sound.h"
#include "audio/Voice.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/threads/Mutex.h"

#include <algorithm>
#include <cmath>

// The index is the id handed to scripts, so entries must not be moved. A slot may be null or hold
// an inactive emitter; both count as vacant.
cOwningArrayDelete<CEmitter*> EmitterTable;

namespace {

// Emitters are added in runs of this many slots.
constexpr int64_t kEmitterGrowth = 8;

// The emitter for a setter or getter: null (after the script error) when missing or freed.
CEmitter* Lookup(int32_t id) { return Audio_Enabled() ? Audio_GetEmitter(id) : nullptr; }

// Calls apply on every voice of the emitter that is playing, not fading, and has a source.
template <typename Apply>
void ForEachLiveVoice(CEmitter* emitter, Apply apply) {
    // The count is read again on each turn and null entries are skipped, so apply may clear
    // entries of this list.
    for (int64_t i = 0; i < emitter->voices.count; ++i) {
        CNoise* voice = emitter->voices.items[i];
        if (voice && voice->active && voice->stopCountdown == 0 && voice->Source() != 0) apply(voice);
    }
}

// Does nothing while there is no bus manager, in which case the emitter keeps the bus it had.
void MoveToMainBus(CEmitter* emitter) {
    if (AudioBusManager* manager = AudioBusManager_Get()) manager->MoveEmitterToMainBus(emitter);
}

}  // namespace

CEmitter::CEmitter() : listenerMask(Audio_GetDefaultListenerMask()) {}

// The bus lists its emitters by plain pointer, so this one must come off the list before its
// memory goes. The mixer mutex is held while the list changes.
CEmitter::~CEmitter() {
    if (!bus) return;
    MutexLock lock(AudioMixerMutex());
    auto found = std::find(bus->emitters.begin(), bus->emitters.end(), this);
    if (found != bus->emitters.end()) bus->emitters.erase(found);
}

// Takes the first empty entry or one whose voice is no longer active, and grows the list by one
// only when there is none. The voice's own emitter pointer is not set here.
void CEmitter::AddVoice(CEmitter* emitter, CNoise* voice) {
    cArray<CNoise*>& voices = emitter->voices;
    for (int64_t i = 0; i < voices.count; ++i) {
        if (!voices.items[i] || !voices.items[i]->active) {
            voices.items[i] = voice;
            return;
        }
    }
    voices.SetLength(voices.count + 1);
    voices.items[voices.count - 1] = voice;
}

// Empties the entry instead of closing the gap, so the other voices keep their indices and
// AddVoice can reuse it. A voice that is not in the list keeps its emitter pointer.
void CEmitter::RemoveVoice(CEmitter* emitter, CNoise* voice) {
    for (int64_t i = 0; i < emitter->voices.count; ++i) {
        if (emitter->voices.items[i] == voice) {
            emitter->voices.items[i] = nullptr;
            voice->emitter = nullptr;
            return;
        }
    }
}

// Changes the emitter's pointer and reroutes the source of each attached voice, playing or not.
// The bus's own list of emitters is not touched here.
void CEmitter::SetBus(CEmitter* emitter, AudioBus* newBus) {
    emitter->bus = newBus;
    for (int64_t i = 0; i < emitter->voices.count; ++i) {
        if (const CNoise* voice = emitter->voices.items[i]) alSourceSetBus(voice->Source(), newBus);
    }
}

// Gives a new or reused emitter the same defaults, so nothing set by a slot's former user carries
// over. It leaves the active flag to the caller.
void CEmitter::Reset(CEmitter* emitter) {
    emitter->x = emitter->y = emitter->z = 0.0f;
    emitter->vx = emitter->vy = emitter->vz = 0.0f;
    emitter->falloffReference = 100.0f;
    emitter->falloffMax = 100000.0f;
    emitter->falloffFactor = 1.0f;
    emitter->gain = 1.0f;
    emitter->pitch = 1.0f;
    emitter->listenerMask = Audio_GetDefaultListenerMask();
    emitter->voices.Clear();
    MoveToMainBus(emitter);
}

int32_t Audio_CreateEmitter() {
    if (!Audio_Enabled()) return -1;
    int64_t slot = 0;
    while (slot < EmitterTable.count && EmitterTable.items[slot] && EmitterTable.items[slot]->active) ++slot;
    // With 8 slots all active, the search ends at 8, the table grows to 16 and the new id is 8.
    if (slot == EmitterTable.count) EmitterTable.SetLength(EmitterTable.count + kEmitterGrowth);
    // The reference is taken after the growth, which may move the array.
    CEmitter*& emitter = EmitterTable.items[slot];
    if (!emitter) emitter = new CEmitter;
    CEmitter::Reset(emitter);
    emitter->active = true;
    return int32_t(slot);
}

// A missing or freed id raises a script error; callers that only want to ask use
// Audio_EmitterExists, which stays silent.
CEmitter* Audio_GetEmitter(int32_t id) {
    if (id >= 0 && id < EmitterTable.count && EmitterTable.items[id] && EmitterTable.items[id]->active)
        return EmitterTable.items[id];
    Error_Report("Audio emitter with index %d does not exist!\n", id);
    return nullptr;
}

bool Audio_EmitterExists(int32_t id) {
    if (Audio_NoAudio()) return false;
    return id >= 0 && id < EmitterTable.count && EmitterTable.items[id] && EmitterTable.items[id]->active;
}

// Voices are stopped while the emitter is still active. The object is not deleted: clearing the
// flag makes its slot available to the next Audio_CreateEmitter.
void Audio_FreeEmitter(int32_t id) {
    CEmitter* emitter = Lookup(id);
    if (!emitter) return;
    ForEachLiveVoice(emitter, [](CNoise* voice) { Audio_StopSound(voice->voiceId); });
    MoveToMainBus(emitter);
    emitter->active = false;
}

// Only stores the values; Audio_UpdateEmitters passes them to the sources on the next tick.
void Audio_EmitterSetPosition(int32_t id, float x, float y, float z) {
    if (CEmitter* emitter = Lookup(id)) {
        emitter->x = x;
        emitter->y = y;
        emitter->z = z;
    }
}

void Audio_EmitterSetVelocity(int32_t id, float vx, float vy, float vz) {
    if (CEmitter* emitter = Lookup(id)) {
        emitter->vx = vx;
        emitter->vy = vy;
        emitter->vz = vz;
    }
}

// The falloff is sent to the sources here because the per-tick update carries only position and
// velocity.
void Audio_EmitterSetFalloff(int32_t id, float reference, float max, float factor) {
    CEmitter* emitter = Lookup(id);
    if (!emitter) return;
    emitter->falloffReference = reference;
    emitter->falloffMax = max;
    emitter->falloffFactor = factor;
    ForEachLiveVoice(emitter, [&](CNoise* voice) {
        alSourcef(voice->Source(), AL_REFERENCE_DISTANCE, reference);
        alSourcef(voice->Source(), AL_MAX_DISTANCE, max);
        alSourcef(voice->Source(), AL_ROLLOFF_FACTOR, factor);
    });
}

void Audio_EmitterSetGain(int32_t id, float gain) {
    CEmitter* emitter = Lookup(id);
    if (!emitter) return;
    emitter->gain = gain > 0.0f ? gain : 0.0f;  // NaN gives 0
    // The source gets the voice's combined gain from CNoise::GetGain, not the bare emitter gain.
    ForEachLiveVoice(emitter, [](CNoise* voice) { alSourcef(voice->Source(), AL_GAIN, CNoise::GetGain(voice)); });
}

// A negative pitch is ignored and the old one kept, unlike a negative gain, which becomes 0.
void Audio_EmitterSetPitch(int32_t id, float pitch) {
    CEmitter* emitter = Lookup(id);
    if (!emitter || pitch < 0.0f) return;
    emitter->pitch = pitch;
    ForEachLiveVoice(emitter, [](CNoise* voice) { alSourcef(voice->Source(), AL_PITCH, CNoise::GetPitch(voice)); });
}

void Audio_EmitterSetListenerMask(int32_t id, int32_t mask) {
    CEmitter* emitter = Lookup(id);
    if (!emitter) return;
    emitter->listenerMask = mask;
    ForEachLiveVoice(emitter, [mask](CNoise* voice) {
        // The voice keeps its own copy of the mask, so both it and the source must be changed
        // along with the emitter.
        voice->listenerMask = mask;
        alSourceSetListenerMask(voice->Source(), uint32_t(mask));
    });
}

// Goes through the manager instead of writing the pointer; without a manager the request is
// dropped.
void Audio_EmitterSetBus(int32_t id, AudioBus* bus) {
    CEmitter* emitter = Lookup(id);
    AudioBusManager* manager = AudioBusManager_Get();
    if (emitter && manager) manager->SetEmitterBus(emitter, bus);
}

double Audio_EmitterGet(int32_t id, EmitterValue value) {
    // For a missing emitter, or with audio disabled, pitch and listener mask read as 1 and the
    // other values, gain included, as 0.
    const bool unitDefault = value == EmitterValue::Pitch || value == EmitterValue::ListenerMask;
    const CEmitter* emitter = Lookup(id);
    if (!emitter) return unitDefault ? 1.0 : 0.0;
    switch (value) {
    case EmitterValue::X: return emitter->x;
    case EmitterValue::Y: return emitter->y;
    case EmitterValue::Z: return emitter->z;
    case EmitterValue::VX: return emitter->vx;
    case EmitterValue::VY: return emitter->vy;
    case EmitterValue::VZ: return emitter->vz;
    case EmitterValue::Gain: return emitter->gain;
    case EmitterValue::Pitch: return emitter->pitch;
    case EmitterValue::ListenerMask: return emitter->listenerMask;
    }
    return 0.0;
}

AudioBus* Audio_EmitterGetBus(int32_t id) {
    const CEmitter* emitter = Lookup(id);
    return emitter ? emitter->bus : nullptr;
}

// Returns emitter ids in ascending order, leaving out freed emitters; a null bus gives an empty
// list.
std::vector<int32_t> Audio_EmittersOfBus(const AudioBus* bus) {
    std::vector<int32_t> indices;
    if (!bus) return indices;
    for (int64_t i = 0; i < EmitterTable.count; ++i) {
        const CEmitter* emitter = EmitterTable.items[i];
        if (emitter && emitter->active && emitter->bus == bus) indices.push_back(int32_t(i));
    }
    return indices;
}

void Audio_MoveBusEmittersToMain(AudioBus* bus) {
    AudioBusManager* manager = AudioBusManager_Get();
    // The main bus is left alone, as its emitters are already where they would be sent.
    if (!manager || !bus || bus == manager->GetMainBus()) return;
    for (int64_t i = 0; i < EmitterTable.count; ++i) {
        CEmitter* emitter = EmitterTable.items[i];
        if (emitter && emitter->active && emitter->bus == bus) manager->MoveEmitterToMainBus(emitter);
    }
}

EmitterCounts Audio_GetEmitterCounts() {
    EmitterCounts counts{0, -1, int32_t(EmitterTable.count)};
    for (int64_t i = 0; i < EmitterTable.count; ++i) {
        // Counts allocated emitters, freed ones included. After nine creations from an empty table
        // the result is 9 used, highest 8 and 16 slots; freeing one changes none of these.
        if (!EmitterTable.items[i]) continue;
        ++counts.used;
        counts.highest = int32_t(i);
    }
    return counts;
}

void Audio_UpdateEmitters() {
    for (int64_t e = 0; e < EmitterTable.count; ++e) {
        CEmitter* emitter = EmitterTable.items[e];
        if (!emitter || !emitter->active) continue;
        for (int64_t i = 0; i < emitter->voices.count; ++i) {
            CNoise* voice = emitter->voices.items[i];
            if (!voice) continue;
            // A finished voice is reset and unlinked on both sides, so that neither the voice nor
            // the emitter refers to the other and AddVoice can fill the entry.
            if (!Audio_VoiceIsPlaying(voice)) {
                voice->active = false;
                voice->stopCountdown = 0;
                voice->stoppedByRequest = false;
                voice->emitter = nullptr;
                emitter->voices.items[i] = nullptr;
                continue;
            }
            alSource3f(voice->Source(), AL_POSITION, emitter->x, emitter->y, emitter->z);
            alSource3f(voice->Source(), AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
            // The error is read after each voice, so one failing source is logged and the loop
            // goes on with the rest.
            const int32_t error = alGetError();
            if (error != AL_NO_ERROR) g_DebugConsole->Output("Error updating audio emitter %d\n", error);
        }
    }
}
