/*
 * Exposes the audio engine to scripts as named builtins. kSoundBuiltins pairs each script name
 * with a function and an argument count, and Function_Sound_Init registers the whole table. A call
 * to a guarded entry first passes the "-noaudio" check, then its arguments are read out of the
 * RValue array, handed to the audio back end, and the answer is written into result. The play
 * builtins gather their values in an SPlaySoundParams before playing, while small templates turn
 * back-end functions of the same shape into builtins. The debug builtins share one flags word,
 * reached through s_debugFlags.
 */
#include "audio/builtins/SoundBuiltins.h"

#include "audio/AudioEngine.h"
#include "audio/Emitter.h"
#include "audio/EndOfPlaybackManager.h"
#include "audio/Listener.h"
#include "audio/PlaySoundParams.h"
#include "audio/Sound.h"
#include "audio/Voice.h"
#include "audio/buffers/BufferSound.h"
#include "audio/buffers/PlayQueue.h"
#include "audio/buses/AudioBus.h"
#include "audio/buses/AudioBusManager.h"
#include "audio/buses/AudioEffectStruct.h"
#include "audio/mixer/AudioOutput.h"
#include "audio/groups/AudioGroupList.h"
#include "audio/ogg/OggAudio.h"
#include "audio/properties/SoundProperties.h"
#include "audio/recording/Recording.h"
#include "audio/streams/Stream.h"
#include "data/structures/DSMapServices.h"
#include "functions/BuiltinResults.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <cmath>
#include <vector>

namespace {

// The async event under which Audio_PostSystemStatus reports to scripts.
constexpr int32_t kAsyncSystemEvent = 75;

// The bits of the debug overlay's flags word that the audio builtins change: the overlay itself,
// the audio window and the sync-group display.
constexpr uint32_t kDebugOverlayOn = 0x40000000;
constexpr uint32_t kDebugAudioWindow = 0x10;
constexpr uint32_t kDebugSyncGroup = 0x20;

// The flags word until the runner binds its own.
uint32_t s_unboundDebugFlags = 0;
// Never null: Audio_BindDebugFlags falls back to the word above, so the debug builtins write
// through it without a check.
uint32_t* s_debugFlags = &s_unboundDebugFlags;

using Args = RValue*;

// These three readers do not look at argc, so a builtin that can be called with fewer arguments
// has to test the count before it reads one.
int32_t Int(const RValue* args, int index) { return Value_GetArgInt32(args, index); }
float Float(const RValue* args, int index) { return Value_GetArgFloat(args, index); }
double Real(const RValue* args, int index) { return Value_GetArgReal(args, index); }

// Every builtin of the module but a few returns at once, leaving its result alone, under
// "-noaudio".
template <BuiltinFunction Function>
void Guarded(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    // The builtin is a template argument, so each one gets its own wrapper with the plain builtin
    // signature, which is what the table needs. When the call is skipped, the script sees whatever
    // result held before.
    if (!Audio_NoAudio()) Function(result, self, other, argc, args);
}

// The optional gain, offset, pitch and listener mask after the fixed arguments: read only when one
// to four of them are given, each kept at its default when undefined.
void ReadOptionals(SPlaySoundParams& params, int argc, const RValue* args, int fixed) {
    // With audio_play_sound, fixed is 3, so a call with 5 arguments has 2 extras: args[3] is the
    // gain and args[4] the offset, while pitch and mask keep their defaults.
    const int extra = argc - fixed;
    // Too many extras drop all of them, not just the surplus: audio_play_sound with 8 arguments
    // has 5 extras and plays with the defaults.
    if (extra < 1 || extra > 4) return;
    // The count is tested first, so an argument that was not passed is never looked at. An
    // undefined in the middle lets a script skip one value and still give a later one.
    auto given = [&](int i) { return i < extra && Value_Kind(&args[fixed + i]) != VALUE_UNDEFINED; };
    auto atLeastZero = [&](int i) {
        const float value = Audio_ToFloat(Real(args, fixed + i));
        // A negative value and a NaN both fail the comparison and become 0; -0.5 gives 0 and 0.5
        // stays 0.5.
        return value > 0.0f ? value : 0.0f;
    };
    if (given(0)) params.gain = atLeastZero(0);
    if (given(1)) params.offset = atLeastZero(1);
    if (given(2)) params.pitch = atLeastZero(2);
    // Read as unsigned so that a mask using the top bit fits; the cast keeps the same 32 bits.
    if (given(3)) params.listenerMask = int32_t(Value_GetArgUInt32(args, fixed + 3));
}

// The results scripts get as int rather than real: ids and masks the table types as int.
void SetInt32(RValue& result, int32_t number) {
    // The old value is released before it is overwritten, since it may hold a reference. For the
    // same reason the target must already be a valid value, not raw memory.
    Value_Free(&result);
    // The whole 64-bit field is written, which sign-extends the number: -1 sets every bit and
    // nothing of the old value remains.
    result.v64 = number;
    result.flags = 0;
    result.kind = VALUE_INT32;
}

// The shared last step of the four play builtins; whatever Play answers goes back to the script as
// a real.
void PlayResult(RValue& result, const SPlaySoundParams& params) {
    Value_SetReal(&result, SPlaySoundParams::Play(params));
}

void audio_play_sound(RValue& result, TVObjectBase*, TVObjectBase*, int argc, Args args) {
    // Registered with a count of -1, so the check for the fixed arguments is made here; on failure
    // the result is left alone.
    if (argc < 3) {
        Error_Report("audio_play_sound requires at least 3 arguments");
        return;
    }
    SPlaySoundParams params;
    params.InitPlain(Int(args, 0), float(Real(args, 1)), Value_GetArgBool(args, 2));
    ReadOptionals(params, argc, args, 3);
    PlayResult(result, params);
}

void audio_play_sound_on(RValue& result, TVObjectBase*, TVObjectBase*, int argc, Args args) {
    if (argc < 4) {
        Error_Report("audio_play_sound_on requires at least 4 arguments");
        return;
    }
    SPlaySoundParams params;
    // The order differs from audio_play_sound: the first two arguments change places on the way
    // in, and the flag at index 2 comes before the number at index 3.
    params.InitOnEmitter(Int(args, 1), Int(args, 0), float(Real(args, 3)), Value_GetArgBool(args, 2));
    ReadOptionals(params, argc, args, 4);
    PlayResult(result, params);
}

void audio_play_sound_at(RValue& result, TVObjectBase*, TVObjectBase*, int argc, Args args) {
    if (argc < 9) {
        Error_Report("audio_play_sound_at requires at least 9 arguments");
        return;
    }
    SPlaySoundParams params;
    // The argument at index 8 is passed ahead of the flag at index 7. Nine arguments are fixed
    // here, so the optional ones start at index 9.
    params.InitAtPosition(Int(args, 0), float(Real(args, 1)), float(Real(args, 2)), float(Real(args, 3)),
                          float(Real(args, 4)), float(Real(args, 5)), float(Real(args, 6)), float(Real(args, 8)),
                          Value_GetArgBool(args, 7));
    ReadOptionals(params, argc, args, 9);
    PlayResult(result, params);
}

void audio_play_sound_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    SPlaySoundParams params;
    // The struct supplies everything, so this one call takes the place of both the Init call and
    // ReadOptionals in the other play builtins.
    params.FromStruct(Value_GetArgStruct(args, 0));
    PlayResult(result, params);
}

// Builtins that hand their first argument, an id, to one back end.
template <void (*Action)(int32_t)>
void IdAction(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    // Nothing is written to result, so the script sees the value it held before the call.
    Action(Int(args, 0));
}

// The counterpart of IdAction for back ends that take nothing; neither the arguments nor the
// result are touched.
template <void (*Action)()>
void PlainAction(RValue&, TVObjectBase*, TVObjectBase*, int, Args) {
    Action();
}

// T is spelled out in the table entry so that int32_t, float and double queries share this one
// wrapper. Each of those types converts to double without loss.
template <typename T, T (*Query)(int32_t)>
void IdQuery(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Value_SetReal(&result, double(Query(Int(args, 0))));
}

// Like IdQuery, but the script gets an int32 instead of a real.
template <int32_t (*Query)(int32_t)>
void IdIntQuery(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    SetInt32(result, Query(Int(args, 0)));
}

// The builtins registered without arguments that still take an id: a call without it answers the
// failure result instead of reading past the arguments it was given.
template <int32_t (*Query)(int32_t), int32_t kFailure>
void OptionalIdQuery(RValue& result, TVObjectBase*, TVObjectBase*, int argc, Args args) {
    // Without an argument audio_free_play_queue answers 0 and audio_get_listener_info answers -1.
    // The argument is read only on the branch where argc shows that it exists.
    Value_SetReal(&result, argc >= 1 ? Query(Int(args, 0)) : kFailure);
}

// The truth value goes back as the real 1 or 0, not as a bool as audio_emitter_exists and
// audio_sound_get_loop give it.
template <bool (*Query)(int32_t)>
void IdTruth(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Value_SetReal(&result, Query(Int(args, 0)) ? 1.0 : 0.0);
}

// PlainAction accepts only functions without parameters, so the argument of Audio_StopAll is fixed
// here.
void StopAllFaded() { Audio_StopAll(false); }

void audio_system(RValue& result, TVObjectBase*, TVObjectBase*, int, Args) {
    Value_SetReal(&result, Audio_Enabled() ? 1.0 : 0.0);
}

// The answer does not depend on the state of the audio engine; audio_system is the builtin that
// reports Audio_Enabled.
void AlwaysTrue(RValue& result, TVObjectBase*, TVObjectBase*, int, Args) { Value_SetBool(&result, true); }

void audio_get_name(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Value_SetString(&result, Audio_GetName(Int(args, 0)));
}

// Opens the audio window of the debug overlay, or closes it (the overlay stays on).
void audio_debug(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    // Other bits of the word survive either way. Starting from 0, opening gives 0x40000010 and
    // closing afterwards leaves 0x40000000.
    if (Int(args, 0) > 0) {
        *s_debugFlags |= kDebugOverlayOn | kDebugAudioWindow;
    } else {
        *s_debugFlags &= ~kDebugAudioWindow;
    }
    Value_SetReal(&result, 0.0);
}

void audio_sound_gain(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    Audio_SetSoundGain(Int(args, 0), Float(args, 1), Int(args, 2));
}

void audio_sound_pitch(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    Audio_SetSoundPitch(Int(args, 0), Float(args, 1));
}

void audio_sound_set_track_position(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    Audio_SetTrackPosition(Int(args, 0), Float(args, 1));
}

void audio_sound_loop(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    Audio_SetVoiceLoop(Int(args, 0), Value_GetArgBool(args, 1));
}

void audio_sound_get_loop(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Value_SetBool(&result, Audio_GetVoiceLoop(Int(args, 0)));
}

// Serves both the loop start and the loop end. The position stays a double all the way, whereas
// audio_sound_set_track_position passes a float.
template <void (*Setter)(int32_t, double)>
void LoopPoint(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    Setter(Int(args, 0), Real(args, 1));
}

void audio_sound_set_listener_mask(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    Audio_SetVoiceListenerMask(Int(args, 0), Int(args, 1));
}

void audio_emitter_create(RValue& result, TVObjectBase*, TVObjectBase*, int, Args) {
    // The id goes back as an int32, unlike the ids of buffer sounds, play queues and streams,
    // which are reals.
    SetInt32(result, Audio_CreateEmitter());
}

void audio_emitter_exists(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Value_SetBool(&result, Audio_EmitterExists(Int(args, 0)));
}

// The emitter setters of three values and of one.
template <void (*Setter)(int32_t, float, float, float)>
void EmitterTriple(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    Setter(Int(args, 0), float(Real(args, 1)), float(Real(args, 2)), float(Real(args, 3)));
}

template <void (*Setter)(int32_t, float)>
void EmitterSingle(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    Setter(Int(args, 0), float(Real(args, 1)));
}

// The table entry picks the value at compile time, so each getter is its own instance and holds
// only one of the two branches below. Audio_EmitterGet answers a double for all of them.
template <EmitterValue Which>
void EmitterGet(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    const double value = Audio_EmitterGet(Int(args, 0), Which);
    // The mask is held as an int32, so its value converts back exactly.
    if constexpr (Which == EmitterValue::ListenerMask) {
        SetInt32(result, int32_t(value));
    } else {
        Value_SetReal(&result, value);
    }
}

void audio_emitter_set_listener_mask(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    Audio_EmitterSetListenerMask(Int(args, 0), Int(args, 1));
}

// The bus an argument holds; any other struct is refused with a script error.
AudioBus* BusArgument(const RValue* args, int index) {
    // There are two ways to get null: an argument without a struct is passed over with no error
    // from here, while a struct of another kind is reported. Callers have to expect null in both
    // cases.
    TVObjectBase* object = Value_GetArgStruct(args, index);
    if (!object) return nullptr;
    if (object->objectKind != OBJECT_KIND_AUDIO_BUS) {
        // Arguments are counted from 1 in the message, so index 1 is reported as argument 2. The
        // builtin's name is left out when no builtin is marked as current.
        Error_Report("%s argument %d incorrect type (%s) needs to be an AudioBus",
                     Builtin_Current ? Builtin_Current->name : "", index + 1, Value_KindName(&args[index]));
        return nullptr;
    }
    // The cast is valid only because objectKind was checked above.
    return static_cast<AudioBus*>(object);
}

void audio_emitter_get_bus(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Value_SetObject(&result, Audio_EmitterGetBus(Int(args, 0)));
}

void audio_emitter_bus(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    // A refused argument leaves the emitter on the bus it had; the result is undefined in either
    // case.
    if (AudioBus* bus = BusArgument(args, 1)) Audio_EmitterSetBus(Int(args, 0), bus);
    Value_SetUndefined(&result);
}

void audio_bus_create(RValue& result, TVObjectBase*, TVObjectBase*, int, Args) {
    AudioBusManager* manager = AudioBusManager_Get();
    // Without a bus manager the result is set from a null object, so result is written on both
    // paths.
    Value_SetObject(&result, manager ? manager->CreateBus() : nullptr);
}

void audio_bus_get_emitters(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    // The ids are collected first because the result array is created with its final size. They
    // are stored as reals, whereas audio_group_get_assets stores int32 values.
    const std::vector<int32_t> emitters = Audio_EmittersOfBus(BusArgument(args, 0));
    RValue* items = Result_NewArray(result, int32_t(emitters.size()));
    for (size_t i = 0; i < emitters.size(); ++i) Value_InitReal(&items[i], emitters[i]);
}

void audio_bus_clear_emitters(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Audio_MoveBusEmittersToMain(BusArgument(args, 0));
    Value_SetUndefined(&result);
}

// Every type number is accepted; a number that is no type gives a null struct.
void audio_effect_create(RValue& result, TVObjectBase*, TVObjectBase*, int argc, Args args) {
    if (argc < 1) {
        Error_Report("audio_effect_create requires at least 1 argument");
        return;
    }
    // The second argument is optional and is read only when argc shows it is there; otherwise the
    // effect is created with no initial struct.
    TVObjectBase* initial = argc >= 2 ? Value_GetArgStruct(args, 1) : nullptr;
    Value_SetObject(&result, AudioEffectStruct_Create(Value_GetArgUInt32(args, 0), initial));
}

// The listener builtins act on the one listener; the indexed forms only on index 0.
template <typename Apply>
void WithListener(Apply apply) {
    // With no listener the call does nothing. The callable runs before this returns, so lambdas
    // may capture the arguments by reference.
    if (AudioListener* listener = Audio_GetListener()) apply(listener);
}

void audio_listener_position(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    WithListener([&](AudioListener* l) { l->SetPosition(float(Real(args, 0)), float(Real(args, 1)), float(Real(args, 2))); });
}

void audio_listener_velocity(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    WithListener([&](AudioListener* l) { l->SetVelocity(float(Real(args, 0)), float(Real(args, 1)), float(Real(args, 2))); });
}

// The six orientation numbers start at index from: 0 for audio_listener_orientation, and 1 for
// audio_listener_set_orientation, whose first argument is the listener index.
void Orient(const RValue* args, int from) {
    WithListener([&](AudioListener* l) {
        l->SetOrientation(float(Real(args, from)), float(Real(args, from + 1)), float(Real(args, from + 2)),
                          float(Real(args, from + 3)), float(Real(args, from + 4)), float(Real(args, from + 5)));
    });
}

void audio_listener_orientation(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) { Orient(args, 0); }

void audio_listener_set_position(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, Args args) {
    // Stepping args forward by one hides the listener index, so the callee finds x, y and z at 0
    // to 2. argc is passed on unchanged, which holds only as long as the callee does not read it.
    if (Int(args, 0) == 0) audio_listener_position(result, self, other, argc, args + 1);
}

void audio_listener_set_velocity(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, Args args) {
    if (Int(args, 0) == 0) audio_listener_velocity(result, self, other, argc, args + 1);
}

void audio_listener_set_orientation(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    if (Int(args, 0) == 0) Orient(args, 1);
}

// A constant, in step with the indexed listener builtins, which accept index 0 alone.
void audio_get_listener_count(RValue& result, TVObjectBase*, TVObjectBase*, int, Args) { Value_SetReal(&result, 1.0); }

void audio_get_listener_mask(RValue& result, TVObjectBase*, TVObjectBase*, int, Args) {
    // The mask is given as a real here, while audio_emitter_get_listener_mask gives an int32.
    Value_SetReal(&result, Audio_GetDefaultListenerMask());
}

void audio_master_gain(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    WithListener([&](AudioListener* l) { l->SetGain(float(Real(args, 0))); });
}

void audio_set_master_gain(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    // The first argument is the listener index and the gain comes second; any other index than 0
    // changes nothing.
    if (Int(args, 0) == 0) WithListener([&](AudioListener* l) { l->SetGain(float(Real(args, 1))); });
}

void audio_get_master_gain(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    const AudioListener* listener = Audio_GetListener();
    // The condition groups as (index is 0 and a listener exists), so the gain is read only through
    // a valid pointer; in the other cases the answer is 0.
    Value_SetReal(&result, Int(args, 0) == 0 && listener ? listener->gain : 0.0);
}

void audio_group_name(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Value_SetString(&result, AudioGroupList::GetName(Int(args, 0)));
}

void audio_group_set_gain(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    // A number that names no group is ignored without an error.
    if (CAudioGroup* group = AudioGroupList::Get(Int(args, 0))) group->SetGain(Float(args, 1), Int(args, 2));
}

void audio_group_get_gain(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    const CAudioGroup* group = AudioGroupList::Get(Int(args, 0));
    // An unknown group answers 1, which as a factor leaves the volume unchanged.
    Value_SetReal(&result, group ? group->GetGain() : 1.0);
}

// The sound assets of the group, in asset order, as integers.
void audio_group_get_assets(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    const int32_t group = Int(args, 0);
    std::vector<int32_t> assets;
    // The position in SoundTable is the asset's id, and empty slots are skipped. If slots 0, 2 and
    // 5 belong to the group, the script gets 0, 2 and 5 in that order.
    for (int64_t i = 0; i < SoundTable.count; ++i) {
        if (SoundTable.items[i] && SoundTable.items[i]->group == group) assets.push_back(int32_t(i));
    }
    // The array is created only now because its length has to be known; hence the ids are held in
    // a vector first.
    RValue* items = Result_NewArray(result, int32_t(assets.size()));
    for (size_t i = 0; i < assets.size(); ++i) {
        SetInt32(items[i], assets[i]);
    }
}

void audio_create_buffer_sound(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    // The script's order is already that of the back end: buffer, format, rate, offset, length,
    // channels.
    Value_SetReal(&result, Audio_CreateBufferSound(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3),
                                                   Int(args, 4), Int(args, 5)));
}

void audio_create_play_queue(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Value_SetReal(&result, Audio_CreatePlayQueue(Int(args, 0), Int(args, 1), Int(args, 2)));
}

void audio_queue_sound(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    // Offset and length are read as int32 and then widened to the 64-bit parameters, so a script
    // can address at most 2147483647 bytes.
    Value_SetReal(&result, Audio_QueueBufferSound(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3)));
}

void audio_create_stream(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Value_SetReal(&result, Audio_CreateStream(Value_GetArgString(args, 0)));
}

void audio_get_recorder_count(RValue& result, TVObjectBase*, TVObjectBase*, int, Args) {
    // Asking for the count runs the enumeration of the recorders; no count is kept here.
    Value_SetReal(&result, Audio_EnumerateRecorders());
}

void audio_create_sync_group(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    // Only a number above 0 turns the option on: 0.4 counts as true, while 0 and -1 count as
    // false.
    Value_SetReal(&result, COggAudio::CreateSyncGroup(Real(args, 0) > 0.0));
    Audio_CheckALError("Audio_CreateSyncGroup");
}

// The sync-group commands give a number with no meaning.
template <void (*Command)(int32_t)>
void SyncGroupCommand(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Command(Int(args, 0));
    Value_SetReal(&result, 0.0);
}

void audio_play_in_sync_group(RValue& result, TVObjectBase*, TVObjectBase*, int argc, Args args) {
    // The table registers four arguments, but just the first two are used. With fewer than two the
    // answer is -1 and nothing is read.
    Value_SetReal(&result, argc >= 2 ? Audio_PlayInSyncGroup(Int(args, 0), Int(args, 1)) : -1);
}

template <bool (*Query)(int32_t)>
void SyncGroupState(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    // Audio_Enabled is tested first, so the sync group is not queried while audio is off and the
    // answer is then 0.
    Value_SetReal(&result, Audio_Enabled() && Query(Int(args, 0)) ? 1.0 : 0.0);
}

// Shows the group on the debug overlay's sync-group display, or hides the display for -1; the
// whole flags word is replaced.
void audio_sync_group_debug(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    // Showing group 3 while the audio window is open turns 0x40000010 into 0x40000020, which
    // closes that window. For -1 the word becomes 0, and the -1 is still handed on to COggAudio.
    const int32_t group = Int(args, 0);
    *s_debugFlags = group == -1 ? 0 : kDebugOverlayOn | kDebugSyncGroup;
    COggAudio::SetDebugSyncGroup(group);
    Value_SetReal(&result, 0.0);
}

// The music functions of an older interface only say that they are gone.
template <const char* Line>
void Deprecated(RValue&, TVObjectBase*, TVObjectBase*, int, Args) {
    // The message goes through "%s" so that its text is never taken for a format string. The
    // result is left alone.
    g_DebugConsole->Output("%s", Line);
}

// For the query among them: a script that tests the answer gets a definite 0 after the message.
template <const char* Line>
void DeprecatedZero(RValue& result, TVObjectBase*, TVObjectBase*, int, Args) {
    g_DebugConsole->Output("%s", Line);
    Value_SetReal(&result, 0.0);
}

// These are named arrays because a string literal cannot be a template argument. Each one ends its
// own line, as the printing code adds no newline.
constexpr char kPlayMusic[] = "audio_play_music :: deprecated function\n";
constexpr char kStopMusic[] = "audio_stop_music :: deprecated function\n";
constexpr char kPauseMusic[] = "audio_pause_music :: deprecated function\n";
constexpr char kResumeMusic[] = "audio_resume_music :: deprecated function\n";
constexpr char kMusicIsPlaying[] = "audio_music_is_playing :: deprecated function\n";
constexpr char kMusicGain[] = "audio_music_gain :: deprecated function\n";

void lin_to_db(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    // A gain of 1 gives 0, 10 gives 20 and 0.5 about -6.02. An input of 0 gives minus infinity,
    // and a negative one NaN.
    Value_SetReal(&result, 20.0 * std::log10(Real(args, 0)));
}

void db_to_lin(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    // The inverse of lin_to_db: 0 gives 1, -20 gives 0.1 and 20 gives 10, so a finite input does
    // not give a negative gain.
    Value_SetReal(&result, std::pow(10.0, Real(args, 0) / 20.0));
}

// The multimedia command interface this builtin passes its text to has no counterpart here: the
// reply is always empty, and the console says which command went unanswered.
void MCI_command(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    // The text may come back null, which must not reach the "%s" below.
    const char* command = Value_GetArgString(args, 0);
    g_DebugConsole->Output("MCI_command :: no multimedia command interface on this system: \"%s\"\n",
                           command ? command : "");
    Value_SetString(&result, "");
}

// A function passed as a template argument must have exactly the type the template names, so these
// two give the table int32_t(int32_t) and bool(int32_t).
int32_t FreeBufferSound(int32_t id) { return Audio_FreeBufferSound(id); }
bool IsPlaying(int32_t id) { return Audio_IsPlaying(id); }

// Each record holds the script name, the function and the argument count; the functions registered
// with -1 check argc themselves. Five entries have no guard and so also run under "-noaudio":
// audio_sound_is_playable, the two audio_system_is_ queries, audio_stop_recording and MCI_command.
// audio_exists and audio_sound_is_playable run the same query and differ only in that guard. A new
// entry has to choose whether its result may stay unset when audio is off.
constexpr BuiltinFunctionRecord kSoundBuiltins[] = {
    {"audio_play_sound", Guarded<audio_play_sound>, -1},
    {"audio_play_sound_on", Guarded<audio_play_sound_on>, -1},
    {"audio_play_sound_at", Guarded<audio_play_sound_at>, -1},
    {"audio_play_sound_ext", Guarded<audio_play_sound_ext>, 1},
    {"audio_stop_sound", Guarded<IdAction<Audio_StopSound>>, 1},
    {"audio_pause_sound", Guarded<IdAction<Audio_PauseSound>>, 1},
    {"audio_resume_sound", Guarded<IdAction<Audio_ResumeSound>>, 1},
    {"audio_pause_all", Guarded<PlainAction<Audio_PauseAll>>, 0},
    {"audio_resume_all", Guarded<PlainAction<Audio_ResumeAll>>, 0},
    {"audio_stop_all", Guarded<PlainAction<StopAllFaded>>, 0},
    {"audio_is_playing", Guarded<IdTruth<IsPlaying>>, 1},
    {"audio_is_paused", Guarded<IdTruth<Audio_IsPaused>>, 1},
    {"audio_exists", Guarded<IdTruth<Audio_Exists>>, 1},
    {"audio_sound_is_playable", IdTruth<Audio_Exists>, 1},
    {"audio_system", Guarded<audio_system>, 0},
    {"audio_system_is_available", AlwaysTrue, 0},
    {"audio_system_is_initialised", AlwaysTrue, 0},
    {"audio_channel_num", Guarded<IdAction<Audio_SetChannelCount>>, 1},
    {"audio_get_type", Guarded<IdQuery<int32_t, Audio_GetType>>, 1},
    {"audio_get_name", Guarded<audio_get_name>, 1},
    {"audio_falloff_set_model", Guarded<IdAction<Audio_SetFalloffModel>>, 1},
    {"audio_debug", Guarded<audio_debug>, 1},

    {"audio_sound_gain", Guarded<audio_sound_gain>, 3},
    {"audio_sound_get_gain", Guarded<IdQuery<float, Audio_GetSoundGain>>, 1},
    {"audio_sound_pitch", Guarded<audio_sound_pitch>, 2},
    {"audio_sound_get_pitch", Guarded<IdQuery<float, Audio_GetSoundPitch>>, 1},
    {"audio_sound_length", Guarded<IdQuery<double, Audio_GetSoundLength>>, 1},
    {"audio_sound_set_track_position", Guarded<audio_sound_set_track_position>, 2},
    {"audio_sound_get_track_position", Guarded<IdQuery<double, Audio_GetTrackPosition>>, 1},
    {"audio_sound_loop", Guarded<audio_sound_loop>, 2},
    {"audio_sound_get_loop", Guarded<audio_sound_get_loop>, 1},
    {"audio_sound_loop_start", Guarded<LoopPoint<Audio_SetLoopStart>>, 2},
    {"audio_sound_get_loop_start", Guarded<IdQuery<double, Audio_GetLoopStart>>, 1},
    {"audio_sound_loop_end", Guarded<LoopPoint<Audio_SetLoopEnd>>, 2},
    {"audio_sound_get_loop_end", Guarded<IdQuery<double, Audio_GetLoopEnd>>, 1},
    {"audio_sound_get_listener_mask", Guarded<IdQuery<int32_t, Audio_GetVoiceListenerMask>>, 1},
    {"audio_sound_set_listener_mask", Guarded<audio_sound_set_listener_mask>, 2},
    {"audio_sound_get_audio_group", Guarded<IdIntQuery<Audio_GetSoundGroup>>, 1},

    {"audio_emitter_create", Guarded<audio_emitter_create>, 0},
    {"audio_emitter_free", Guarded<IdAction<Audio_FreeEmitter>>, 1},
    {"audio_emitter_exists", Guarded<audio_emitter_exists>, 1},
    {"audio_emitter_position", Guarded<EmitterTriple<Audio_EmitterSetPosition>>, 4},
    {"audio_emitter_velocity", Guarded<EmitterTriple<Audio_EmitterSetVelocity>>, 4},
    {"audio_emitter_falloff", Guarded<EmitterTriple<Audio_EmitterSetFalloff>>, 4},
    {"audio_emitter_gain", Guarded<EmitterSingle<Audio_EmitterSetGain>>, 2},
    {"audio_emitter_pitch", Guarded<EmitterSingle<Audio_EmitterSetPitch>>, 2},
    {"audio_emitter_get_x", Guarded<EmitterGet<EmitterValue::X>>, 1},
    {"audio_emitter_get_y", Guarded<EmitterGet<EmitterValue::Y>>, 1},
    {"audio_emitter_get_z", Guarded<EmitterGet<EmitterValue::Z>>, 1},
    {"audio_emitter_get_vx", Guarded<EmitterGet<EmitterValue::VX>>, 1},
    {"audio_emitter_get_vy", Guarded<EmitterGet<EmitterValue::VY>>, 1},
    {"audio_emitter_get_vz", Guarded<EmitterGet<EmitterValue::VZ>>, 1},
    {"audio_emitter_get_gain", Guarded<EmitterGet<EmitterValue::Gain>>, 1},
    {"audio_emitter_get_pitch", Guarded<EmitterGet<EmitterValue::Pitch>>, 1},
    {"audio_emitter_get_listener_mask", Guarded<EmitterGet<EmitterValue::ListenerMask>>, 1},
    {"audio_emitter_set_listener_mask", Guarded<audio_emitter_set_listener_mask>, 2},
    {"audio_emitter_get_bus", Guarded<audio_emitter_get_bus>, 1},
    {"audio_emitter_bus", Guarded<audio_emitter_bus>, 2},
    {"audio_bus_create", Guarded<audio_bus_create>, 0},
    {"audio_bus_get_emitters", Guarded<audio_bus_get_emitters>, 1},
    {"audio_bus_clear_emitters", Guarded<audio_bus_clear_emitters>, 1},
    {"audio_effect_create", Guarded<audio_effect_create>, -1},

    {"audio_listener_position", Guarded<audio_listener_position>, 3},
    {"audio_listener_velocity", Guarded<audio_listener_velocity>, 3},
    {"audio_listener_orientation", Guarded<audio_listener_orientation>, 6},
    {"audio_listener_set_position", Guarded<audio_listener_set_position>, 4},
    {"audio_listener_set_velocity", Guarded<audio_listener_set_velocity>, 4},
    {"audio_listener_set_orientation", Guarded<audio_listener_set_orientation>, 7},
    {"audio_listener_get_data", Guarded<IdQuery<int32_t, Audio_GetListenerData>>, 1},
    {"audio_get_listener_info", Guarded<OptionalIdQuery<Audio_GetListenerInfo, -1>>, 0},
    {"audio_get_listener_count", Guarded<audio_get_listener_count>, 0},
    {"audio_get_listener_mask", Guarded<audio_get_listener_mask>, 0},
    {"audio_set_listener_mask", Guarded<IdAction<Audio_SetDefaultListenerMask>>, 1},
    {"audio_master_gain", Guarded<audio_master_gain>, 1},
    {"audio_set_master_gain", Guarded<audio_set_master_gain>, 2},
    {"audio_get_master_gain", Guarded<audio_get_master_gain>, 1},

    {"audio_group_load", Guarded<IdTruth<AudioGroupList::Load>>, 1},
    {"audio_group_unload", Guarded<IdTruth<AudioGroupList::Unload>>, 1},
    {"audio_group_is_loaded", Guarded<IdTruth<AudioGroupList::IsLoaded>>, 1},
    {"audio_group_load_progress", Guarded<IdQuery<double, AudioGroupList::GetLoadProgress>>, 1},
    {"audio_group_name", Guarded<audio_group_name>, 1},
    {"audio_group_stop_all", Guarded<IdAction<Audio_GroupStopAll>>, 1},
    {"audio_group_set_gain", Guarded<audio_group_set_gain>, 3},
    {"audio_group_get_gain", Guarded<audio_group_get_gain>, 1},
    {"audio_group_get_assets", Guarded<audio_group_get_assets>, 1},

    {"audio_create_buffer_sound", Guarded<audio_create_buffer_sound>, 6},
    {"audio_free_buffer_sound", Guarded<IdQuery<int32_t, FreeBufferSound>>, 1},
    {"audio_create_play_queue", Guarded<audio_create_play_queue>, 3},
    {"audio_queue_sound", Guarded<audio_queue_sound>, 4},
    {"audio_free_play_queue", Guarded<OptionalIdQuery<Audio_FreePlayQueue, 0>>, 0},
    {"audio_create_stream", Guarded<audio_create_stream>, 1},
    {"audio_destroy_stream", Guarded<IdQuery<int32_t, Audio_DestroyStream>>, 1},
    {"audio_get_recorder_count", Guarded<audio_get_recorder_count>, 0},
    {"audio_get_recorder_info", Guarded<IdQuery<int32_t, Audio_GetRecorderInfo>>, 1},
    {"audio_start_recording", Guarded<IdQuery<int32_t, Audio_StartRecording>>, 1},
    {"audio_stop_recording", IdQuery<int32_t, Audio_StopRecording>, 1},

    {"audio_create_sync_group", Guarded<audio_create_sync_group>, 1},
    {"audio_destroy_sync_group", Guarded<SyncGroupCommand<COggAudio::DestroySyncGroup>>, 1},
    {"audio_play_in_sync_group", Guarded<audio_play_in_sync_group>, 4},
    {"audio_start_sync_group", Guarded<SyncGroupCommand<COggAudio::StartSyncGroup>>, 1},
    {"audio_pause_sync_group", Guarded<SyncGroupCommand<COggAudio::PauseSyncGroup>>, 1},
    {"audio_resume_sync_group", Guarded<SyncGroupCommand<COggAudio::ResumeSyncGroup>>, 1},
    {"audio_stop_sync_group", Guarded<SyncGroupCommand<COggAudio::StopSyncGroup>>, 1},
    {"audio_sync_group_get_track_pos", Guarded<IdQuery<float, COggAudio::GetSyncGroupPosition>>, 1},
    {"audio_sync_group_is_playing", Guarded<SyncGroupState<COggAudio::IsSyncGroupPlaying>>, 1},
    {"audio_sync_group_is_paused", Guarded<SyncGroupState<COggAudio::IsSyncGroupPaused>>, 1},
    {"audio_sync_group_debug", Guarded<audio_sync_group_debug>, 1},

    {"audio_play_music", Guarded<Deprecated<kPlayMusic>>, 2},
    {"audio_stop_music", Guarded<Deprecated<kStopMusic>>, 0},
    {"audio_pause_music", Guarded<Deprecated<kPauseMusic>>, 0},
    {"audio_resume_music", Guarded<Deprecated<kResumeMusic>>, 0},
    {"audio_music_is_playing", Guarded<DeprecatedZero<kMusicIsPlaying>>, 0},
    {"audio_music_gain", Guarded<Deprecated<kMusicGain>>, 2},
    {"lin_to_db", Guarded<lin_to_db>, 1},
    {"db_to_lin", Guarded<db_to_lin>, 1},
    {"MCI_command", MCI_command, 1},
};

}  // namespace

// The table is a constant with static storage, so its records stay valid after this call returns.
void Function_Sound_Init() { Code_Function_AddAll(kSoundBuiltins); }

// The pointer is kept, so the word must live as long as it is bound. Null goes back to the private
// word, and bits set in the earlier word are not carried over.
void Audio_BindDebugFlags(uint32_t* word) { s_debugFlags = word ? word : &s_unboundDebugFlags; }

void Audio_DrawSyncGroupDebug() { COggAudio::DrawSyncGroupDebug(); }

void Audio_PostSystemStatus() {
    // Each pair takes three values: a key, a number and a string. Here the strings carry the
    // values and the 0.0 only fills the number's place; ReturnOne in the play queue code does the
    // reverse and passes null strings.
    const int32_t map = DS_CreateMapFromPairs(2, "event_type", 0.0, "audio_system_status", "status", 0.0, "available");
    // A negative map id means there is no map to send, so nothing is posted.
    if (map >= 0) Audio_PostAsyncMap(map, kAsyncSystemEvent);
}
