/*
 * Answers script queries about sequences, their tracks and keyframes, and sets a sequence's
 * length, speed, loop mode and name. A handler first passes through Accepts, which stores the
 * default answer and checks the argument count, then turns its first argument into a sequence or
 * track and overwrites the default when one is found. Lists are answered as arrays of numbers. A
 * keyframe is answered as the id of a new map: the track's type picks the key class, and the
 * entries of the first key are added to those common to all keyframes.
 */
#include "core/builtins/ResourceBuiltins.h"

#include "data/structures/DSMapServices.h"
#include "functions/BuiltinResults.h"
#include "layers/sequences/AnimCurveManager.h"
#include "layers/sequences/KeyframeKeys.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceFromValue.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/Track.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Value.h"

#include <vector>

namespace {

// Stores the default result, then checks the count; a wrong one is reported with the builtin's
// name, unless the builtin has no text for it.
bool Accepts(RValue& result, double fallback, int argc, int required, const char* name) {
    // Stored before the count is checked, so a handler can simply return when its sequence or
    // track is missing and the default stands. The default is -1 for most builtins and 0 for two
    // track queries.
    Value_SetReal(&result, fallback);
    if (argc == required) return true;
    if (name) Error_Report("%s() - wrong number of arguments", name);
    return false;
}

// A track struct itself, or any other value as a track id.
CSequenceBaseTrack* TrackArg(const RValue* args, int index) {
    const RValue& arg = args[index];
    // The object's kind is checked before the cast, as a value may hold any sort of struct. An
    // object that is not a track falls through and is read as an id like other values.
    if (Value_Kind(&arg) == VALUE_OBJECT && arg.object && arg.object->objectKind == OBJECT_KIND_SEQUENCE_TRACK)
        return static_cast<CSequenceBaseTrack*>(arg.object);
    return Track_FindById(Value_GetArgInt32(args, index));
}

// The array is built in the result itself and replaces the default stored earlier. An empty list
// still gives an array, with no items, which a script can tell from the -1 or 0 of a missing
// sequence or track.
void SetNumbers(RValue& result, const std::vector<int32_t>& numbers) {
    RValue* items = Result_NewArray(result, int32_t(numbers.size()));
    for (size_t i = 0; i < numbers.size(); ++i) Value_SetReal(&items[i], numbers[i]);
}

// The ids of a list of tracks, in chain order.
std::vector<int32_t> TrackIds(const CSequenceBaseTrack* first) {
    std::vector<int32_t> ids;
    // Follows the siblings only. Tracks nested under one of these are left out; scripts reach them
    // through sequence_track_get_tracks, which starts from firstChild.
    for (const CSequenceBaseTrack* track = first; track; track = track->next) ids.push_back(track->id);
    return ids;
}

// Answers one numeric field of a sequence, chosen at compile time by a member pointer. A missing
// sequence leaves the -1 in place without a report from here.
template <typename Field, Field CSequence::*kField>
void GetSequenceField(RValue& result, int argc, const RValue* args, const char* name) {
    if (!Accepts(result, -1, argc, 1, name)) return;
    if (const CSequence* sequence = Sequence_FromValue(&args[0])) Value_SetReal(&result, double(sequence->*kField));
}

void sequence_get_length(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    GetSequenceField<float, &CSequence::length>(result, argc, args, "sequence_get_length");
}

// What scripts call fps is the playbackSpeed field, the same one sequence_fps writes.
void sequence_get_fps(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    GetSequenceField<float, &CSequence::playbackSpeed>(result, argc, args, "sequence_get_fps");
}

void sequence_get_loopmode(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    GetSequenceField<int32_t, &CSequence::loopmode>(result, argc, args, "sequence_get_loopmode");
}

void sequence_get_name(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (!Accepts(result, -1, argc, 1, "sequence_get_name")) return;
    // A sequence without a name answers an empty text, so -1 is left to mean a missing sequence or
    // a wrong argument count.
    if (const CSequence* sequence = Sequence_FromValue(&args[0])) Result_SetText(result, sequence->name ? sequence->name : "");
}

// The setters answer -1 whether or not the sequence exists.
CSequence* SequenceToSet(RValue& result, int argc, const RValue* args, const char* name) {
    // A wrong count and a missing sequence both come back as null, so the setters need one test
    // only. The first has been reported by then.
    return Accepts(result, -1, argc, 2, name) ? Sequence_FromValue(&args[0]) : nullptr;
}

void sequence_length(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (CSequence* sequence = SequenceToSet(result, argc, args, "sequence_length")) {
        // Read as a whole number although the field is a float, then held to 0 or more: -5 becomes
        // 0, and 120 becomes 120.0.
        const int32_t length = Value_GetArgInt32(args, 1);
        sequence->length = float(length < 0 ? 0 : length);
        // Comes after the write, so whatever reacts to the mark finds the new length.
        sequence->MarkChanged();
    }
}

void sequence_fps(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (CSequence* sequence = SequenceToSet(result, argc, args, "sequence_fps")) {
        // Read as a float, unlike the length, so a speed such as 29.97 keeps its fraction; -30
        // becomes 0.
        const float speed = Value_GetArgFloat(args, 1);
        // Not above 0 also catches NaN.
        sequence->playbackSpeed = speed > 0 ? speed : 0;
        sequence->MarkChanged();
    }
}

void sequence_loopmode(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (CSequence* sequence = SequenceToSet(result, argc, args, "sequence_loopmode")) {
        sequence->loopmode = Value_GetArgInt32(args, 1);
        sequence->MarkChanged();
    }
}

void sequence_name(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (CSequence* sequence = SequenceToSet(result, argc, args, "sequence_name")) {
        // The sequence owns its name, allocated by the memory manager. The copy is made before the
        // old name is freed, so the order still holds if the new text lies in the old buffer.
        char* copy = MemoryManager_StrDup(Value_GetArgString(args, 1));
        MemoryManager_Free(sequence->name);
        sequence->name = copy;
    }
}

void sequence_get_tracks(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (!Accepts(result, -1, argc, 1, "sequence_get_tracks")) return;
    // Only the tracks at the top level of the sequence are listed.
    if (const CSequence* sequence = Sequence_FromValue(&args[0])) SetNumbers(result, TrackIds(sequence->firstTrack));
}

void sequence_get_objects(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (!Accepts(result, -1, argc, 1, "sequence_get_objects")) return;
    if (CSequence* sequence = Sequence_FromValue(&args[0])) SetNumbers(result, Sequence_GetObjects(sequence));
}

void sequence_track_get_name(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (!Accepts(result, -1, argc, 1, "sequence_track_get_name")) return;
    if (const CSequenceBaseTrack* track = TrackArg(args, 0)) Result_SetText(result, track->name ? track->name : "");
}

void sequence_track_get_type(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (!Accepts(result, -1, argc, 1, "sequence_track_get_type")) return;
    // The number is one of the TRACK_ constants that KeyframeMapOfTrack switches on.
    if (const CSequenceBaseTrack* track = TrackArg(args, 0)) Value_SetReal(&result, track->type);
}

void sequence_track_get_numkeyframes(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // The default is 0 here, so a missing track answers the same as a track without keyframes.
    if (!Accepts(result, 0, argc, 1, "sequence_track_get_numkeyframes")) return;
    if (CSequenceBaseTrack* track = TrackArg(args, 0)) Value_SetReal(&result, Track_GetKeyframeCount(track));
}

void sequence_track_get_tracks(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // No name is passed, so a wrong count goes unreported and answers 0, as a missing track does.
    if (!Accepts(result, 0, argc, 1, nullptr)) return;
    if (const CSequenceBaseTrack* track = TrackArg(args, 0)) SetNumbers(result, TrackIds(track->firstChild));
}

void sequence_track_get_animcurves(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (!Accepts(result, -1, argc, 1, "sequence_track_get_animcurves")) return;
    const CSequenceBaseTrack* track = TrackArg(args, 0);
    if (!track) return;
    std::vector<int32_t> ids;
    // A slot without a curve is answered as -1 and not skipped, so positions in the array match
    // the track's slots: curves with ids 7 and 9 around an empty slot give 7, -1, 9.
    for (int32_t i = 0; i < track->ownCurveCount; ++i) ids.push_back(track->ownCurves[i] ? track->ownCurves[i]->id : -1);
    SetNumbers(result, ids);
}

// The map of the keyframe's common entries and the extra (key, number, text) triples of its kind.
template <typename... Extra>
int32_t KeyframeMap(const KeyframeBase* keyframe, Extra... extra) {
    // Stands in the text place of each numeric triple. Having a typed null and passing all numbers
    // as doubles gives every entry the same three argument types.
    constexpr const char* kNoText = nullptr;
    // The count is in entries, not arguments. A graphic key passes 3 extra arguments, one triple,
    // for 5 entries in all; a text key passes 15, for 9. An extra that is not a whole triple would
    // make the count wrong.
    return DS_CreateMapFromPairs(int32_t(4 + sizeof...(Extra) / 3), "key", double(keyframe->frame), kNoText, "length",
                                 double(keyframe->length), kNoText, "stretch", keyframe->stretch ? 1.0 : 0.0, kNoText,
                                 "disabled", keyframe->disabled ? 1.0 : 0.0, kNoText, extra...);
}

// The keyframe of key class K at the index of the track's store, and its first key; -1 when the
// store holds another class there or the keyframe has no key.
template <typename K, typename Entries>
int32_t KeyMapOf(CSequenceBaseTrack* track, int32_t index, Entries entries) {
    // The keyframe goes to FirstKey without a test, so FirstKey has to accept null. The entries
    // function runs only with a key in hand and may read both its arguments freely.
    Keyframe<K>* keyframe = KeyframeAt<K>(Track_GetKeyframeStore(track), index);
    const K* key = FirstKey(keyframe);
    return key ? entries(keyframe, key) : -1;
}

// The id of a real key's curve: the track's own curve of that id when embedded, else the curve
// table's; -1 when there is none.
double RealKeyCurveId(CSequenceBaseTrack* track, const CRealTrackKey* key) {
    // An index of -1 marks a key without a curve, so neither table is searched.
    if (key->curve.curveIndex == -1) return -1;
    // The same number can mean two different curves: an embedded key's index is looked up among
    // the curves of its own track, any other in the global table. That is why the track is needed
    // here.
    const CAnimCurve* curve = key->curve.embedded ? Track_FindOwnCurve(track, key->curve.curveIndex)
                                                  : g_AnimCurveManager.GetCurve(key->curve.curveIndex);
    return curve ? curve->id : -1;
}

// Builds the map for one keyframe and answers its id. Each case must name the key class that
// belongs to its track type, as KeyMapOf answers -1 when the store holds another class. The caller
// has already checked the index against the keyframe count.
int32_t KeyframeMapOfTrack(CSequenceBaseTrack* track, int32_t index) {
    constexpr const char* kNoText = nullptr;
    switch (track->type) {
    case TRACK_GRAPHIC:
        return KeyMapOf<CGraphicTrackKey>(track, index, [&](auto* keyframe, auto* key) {
            return KeyframeMap(keyframe, "sprite_index", double(key->spriteIndex), kNoText);
        });
    case TRACK_AUDIO:
        return KeyMapOf<CAudioTrackKey>(track, index, [&](auto* keyframe, auto* key) {
            return KeyframeMap(keyframe, "sound_index", double(key->soundIndex), kNoText, "emitter_index",
                               double(key->emitterIndex), kNoText, "mode", double(key->playbackMode), kNoText);
        });
    case TRACK_REAL:
        return KeyMapOf<CRealTrackKey>(track, index, [&](auto* keyframe, auto* key) {
            // Value and curve are both given whether or not a curve is attached; curve_index is -1
            // when there is none.
            return KeyframeMap(keyframe, "value", double(key->value), kNoText, "curve_index", RealKeyCurveId(track, key),
                               kNoText);
        });
    case TRACK_COLOUR:
        return KeyMapOf<CColorTrackKey>(track, index, [&](auto* keyframe, auto* key) {
            // Made unsigned before it becomes a double, so a colour with its top bit set stays
            // positive: 0xFFFFFFFF is answered as 4294967295 and not as -1.
            return KeyframeMap(keyframe, "value", double(uint32_t(key->colour)), kNoText);
        });
    case TRACK_BOOL:
        return KeyMapOf<CBoolTrackKey>(track, index, [&](auto* keyframe, auto* key) {
            return KeyframeMap(keyframe, "value", key->value ? 1.0 : 0.0, kNoText);
        });
    case TRACK_STRING:
        return KeyMapOf<CStringTrackKey>(track, index, [&](auto* keyframe, auto* key) {
            // A key without text gives an empty string, because a null in the text place is what
            // marks the entry as a number.
            const char* text = key->value ? key->value : "";
            // For a text entry the number is only a filler; the non-null text makes the
            // difference.
            return KeyframeMap(keyframe, "value", 0.0, text);
        });
    case TRACK_SEQUENCE:
        return KeyMapOf<CSequenceTrackKey>(track, index, [&](auto* keyframe, auto* key) {
            return KeyframeMap(keyframe, "sequence_index", double(key->sequenceIndex), kNoText);
        });
    case TRACK_INSTANCE:
        return KeyMapOf<CInstanceTrackKey>(track, index, [&](auto* keyframe, auto* key) {
            return KeyframeMap(keyframe, "object_index", double(key->objectIndex), kNoText);
        });
    case TRACK_TEXT:
        return KeyMapOf<CTextTrackKey>(track, index, [&](auto* keyframe, auto* key) {
            const char* text = key->text ? key->text : "";
            // The alignment holds two values in one number, the vertical one in bits 8 to 15 and
            // the horizontal one in bits 0 to 7: 0x0201 gives alignmentV 2 and alignmentH 1. Only
            // a wrap of exactly 1 is answered as 1.
            return KeyframeMap(keyframe, "text", 0.0, text, "wrap", key->wrap == 1 ? 1.0 : 0.0, kNoText, "alignmentV",
                               double((key->alignment >> 8) & 0xff), kNoText, "alignmentH",
                               double(key->alignment & 0xff), kNoText, "font_index", double(key->fontIndex), kNoText);
        });
    case TRACK_PARTICLE:
        return KeyMapOf<CParticleTrackKey>(track, index, [&](auto* keyframe, auto* key) {
            return KeyframeMap(keyframe, "particle_index", double(key->particleSystemIndex), kNoText);
        });
    default:
        // Track types without a case have no map, and the script receives this -1 as its answer.
        return -1;
    }
}

void sequence_track_get_keyframe(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (!Accepts(result, -1, argc, 2, "sequence_track_get_keyframe")) return;
    CSequenceBaseTrack* track = TrackArg(args, 0);
    const int32_t index = Value_GetArgInt32(args, 1);
    // The track is tested first because counting its keyframes needs one. With 3 keyframes the
    // indexes 0 to 2 pass; anything else leaves the -1.
    if (!track || index < 0 || index >= Track_GetKeyframeCount(track)) return;
    // Each call creates a new map and hands its id to the script; nothing here keeps or frees it.
    Value_SetReal(&result, KeyframeMapOfTrack(track, index));
}

// These counts agree with the ones the handlers pass to Accepts, so a change to one needs the
// other changed too.
constexpr BuiltinFunctionRecord kSequenceBuiltins[] = {
    {"sequence_get_length", sequence_get_length, 1},
    {"sequence_get_fps", sequence_get_fps, 1},
    {"sequence_get_loopmode", sequence_get_loopmode, 1},
    {"sequence_get_name", sequence_get_name, 1},
    {"sequence_length", sequence_length, 2},
    {"sequence_fps", sequence_fps, 2},
    {"sequence_loopmode", sequence_loopmode, 2},
    {"sequence_name", sequence_name, 2},
    {"sequence_get_tracks", sequence_get_tracks, 1},
    {"sequence_get_objects", sequence_get_objects, 1},
    {"sequence_track_get_name", sequence_track_get_name, 1},
    {"sequence_track_get_type", sequence_track_get_type, 1},
    {"sequence_track_get_numkeyframes", sequence_track_get_numkeyframes, 1},
    {"sequence_track_get_tracks", sequence_track_get_tracks, 1},
    {"sequence_track_get_animcurves", sequence_track_get_animcurves, 1},
    {"sequence_track_get_keyframe", sequence_track_get_keyframe, 2},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Resource_SequenceBuiltins{kSequenceBuiltins};
