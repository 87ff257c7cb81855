/*
 * Turns a request to play, given as arguments or as a script struct, into a running voice. An Init
 * method or FromStruct fills the fields and looks up the sound and emitter records; Play then
 * checks the request, allocates a voice, sets it up, starts it and registers it for its end event.
 * The records are raw pointers looked up once, when the request is filled, so it must be played
 * before the sound or emitter tables change.
 */
#include "audio/PlaySoundParams.h"

#include "audio/AudioEngine.h"
#include "audio/Emitter.h"
#include "audio/EndOfPlaybackManager.h"
#include "audio/Sound.h"
#include "audio/groups/AudioGroupList.h"
#include "audio/Voice.h"
#include "audio/mixer/AudioOutput.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/objects/ObjectBase.h"

namespace {

// The emitter's record when the id is within the table, active or not.
CEmitter* EmitterRecord(int32_t id) { return id >= 0 && id < EmitterTable.count ? EmitterTable.items[id] : nullptr; }

// A member of a request struct, read only when it is a number or a boolean.
struct RequestMember {
    RValue value;
    bool present = false;

    // A member of another kind, such as a string, leaves present false; Read then does not touch
    // its target, which is how defaults survive.
    RequestMember(TVObjectBase* object, const char* name) {
        object->GetPropertyByName(&value, name);
        const uint32_t kind = Value_Kind(&value);
        present = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_BOOL;
    }
    // Reals truncated toward zero.
    void Read(int32_t& out) const {
        if (present) out = Value_GetArgInt32(&value, 0);
    }
    void Read(float& out) const {
        if (present) out = Audio_ToFloat(Value_GetArgReal(&value, 0));
    }
    // Any number but 0 is true.
    void Read(bool& out) const {
        if (present) out = Value_GetArgReal(&value, 0) != 0.0;
    }
};

// The type of the field picks the Read overload, and so the conversion: a member of 2.7 gives 2 in
// an int32_t field, about 2.7 in a float and true in a bool.
template <typename T>
void ReadMember(TVObjectBase* object, const char* name, T& out) {
    RequestMember(object, name).Read(out);
}

// NaN fails the comparison too and becomes 0.
float AtLeastZero(float value) { return value > 0.0f ? value : 0.0f; }

}  // namespace

// The last step of each Init method. The caller has already reset the whole struct, so nothing of
// an earlier request remains, and has set the kind, position and falloff, which are left alone
// here.
void SPlaySoundParams::InitCommon(int32_t soundId, int32_t emitterId, float requestPriority, bool requestLoop) {
    sound = soundId;
    soundRecord = Audio_GetSound(soundId);
    emitter = emitterId;
    emitterRecord = EmitterRecord(emitterId);
    loop = requestLoop;
    priority = requestPriority;
    gain = 1.0f;
    offset = -1.0f;
    pitch = 1.0f;
    // An emitter's mask is taken even when it is inactive, as CheckInvalid turns that request down
    // later. Requests without an emitter pass -1, find no record and get 1.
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
    // Stays OnEmitter even when the id has no record, so that CheckInvalid can report the bad id
    // instead of the sound playing plainly.
    kind = OnEmitter;
    InitCommon(soundId, emitterId, requestPriority, requestLoop);
}

void SPlaySoundParams::FromStruct(TVObjectBase* request) {
    *this = SPlaySoundParams{};
    if (request) {
        ReadMember(request, "sound", sound);
        ReadMember(request, "emitter", emitter);
        ReadMember(request, "priority", priority);
        ReadMember(request, "loop", loop);
        ReadMember(request, "gain", gain);
        ReadMember(request, "offset", offset);
        ReadMember(request, "pitch", pitch);
        ReadMember(request, "listener_mask", listenerMask);
        // An emitter wins over a position: when the struct has both, "position" is not even read.
        if (emitter != -1) {
            // The emitter's own listener mask is not taken: only the struct's member sets it.
            kind = OnEmitter;
            emitterRecord = EmitterRecord(emitter);
        } else {
            RValue position;
            request->GetPropertyByName(&position, "position");
            // A missing position, or one that is not an object, leaves the request Plain. Within
            // it, missing falloff members keep reference 0, maximum 1 and factor 1.
            if (Value_Kind(&position) == VALUE_OBJECT && position.object) {
                kind = AtPosition;
                TVObjectBase* at = position.object;
                ReadMember(at, "x", x);
                ReadMember(at, "y", y);
                ReadMember(at, "z", z);
                ReadMember(at, "falloff_ref", falloffReference);
                ReadMember(at, "falloff_max", falloffMax);
                ReadMember(at, "falloff_factor", falloffFactor);
            }
        }
    }
    // Runs for a null struct as well: sound is then still -1, no record is found, and CheckInvalid
    // refuses the request.
    soundRecord = Audio_GetSound(sound);
    gain = AtLeastZero(gain);
    // Exactly -1 means no offset and must pass unchanged; other negatives are clamped, so -0.5
    // becomes 0 while 2.5 stays.
    if (offset != -1.0f) offset = AtLeastZero(offset);
    pitch = AtLeastZero(pitch);
}

// The order matters: the sound record is tested before its group is read, and the emitter record
// before its active flag. When audio is off the answer is true with nothing logged.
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
    // Checking on both sides of the start keeps an error left by earlier calls apart from one
    // raised by the start itself.
    Audio_CheckALError("Before playing sound");
    CNoise::Setup(voice, params);
    if (!cAudio_Sound::StartVoice(params.soundRecord, voice)) return -1;
    Audio_CheckALError("After playing sound");
    // Reached only once the voice has started, so a failed request returns -1 and owes no end
    // event. Voices of queue sounds are not registered here.
    if (!params.soundRecord->isQueue) EndOfPlayback().AddVoice(voice->sourceSlot, voice->voiceId, params.sound);
    return voice->voiceId;
}
