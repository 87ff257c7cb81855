/*
 * Lets scripts create, find and destroy sequences, make loose tracks, keyframes and keys, and
 * redirect the instance tracks of a playing sequence. Sequences live in g_SequenceManager, which
 * the handlers ask by id or by struct, while new tracks and keys come from factory functions
 * picked by a kind number. Most handlers store -1 first and overwrite it only on success, so an
 * early return needs no further care. The builtins with one argument mostly share HasArgument,
 * which reports a wrong count but goes on when there is at least one argument.
 */
#include "core/builtins/ResourceBuiltins.h"

#include "layers/sequences/KeyFactory.h"
#include "layers/sequences/Keyframe.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/SequenceFromValue.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/SequencePathStack.h"
#include "layers/sequences/Track.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"

namespace {

// Stores -1, then reports a count other than one with the text. A call without any argument has
// nothing to go on with.
bool HasArgument(RValue& result, int argc, const char* countText) {
    // Stored ahead of the checks, so each caller that returns early already has its answer in
    // place.
    Value_SetReal(&result, -1);
    if (argc != 1) Error_ReportText(countText);
    // Two arguments are reported and the call still goes on with the first; none are reported and
    // the caller stops, as args[0] may not be read then.
    return argc >= 1;
}

void sequence_create(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetObject(&result, g_SequenceManager.CreateSequence());
}

// The sequence leaves the table and the global container; the collector frees it once nothing
// holds it. A sequence struct that is no longer in the table is left alone.
void sequence_destroy(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // The answer stays -1 on each path of this builtin, a successful destroy included.
    if (!HasArgument(result, argc, "sequence_destroy() - requires a sequence ID or object")) return;
    CSequence* sequence = Sequence_FromValue(&args[0]);
    if (!sequence) {
        Error_ReportText("sequence_destroy() - specified sequence not valid");
    } else if (sequence->fromData) {
        // Sequences that came with the game's data are refused before the table is asked, so a
        // script cannot take them away.
        Error_ReportText("sequence_destroy() - can't delete a sequence created in the IDE");
    } else if (g_SequenceManager.ContainsSequence(sequence)) {
        g_SequenceManager.DestroySequence(sequence);
    }
}

// An id is read as a number only: a name is not looked up.
void sequence_exists(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (argc != 1) {
        Error_ReportText("sequence_exists() - requires a sequence ID or struct");
        return;
    }
    bool exists;
    // The null and kind tests come before the cast, as other structs are objects too. The table
    // has the last word: a script may still hold the struct of a sequence that was destroyed, and
    // that one answers 0.
    if (Value_Kind(&args[0]) == VALUE_OBJECT) {
        const TVObjectBase* object = args[0].object;
        exists = object && object->objectKind == OBJECT_KIND_SEQUENCE &&
                 g_SequenceManager.ContainsSequence(static_cast<const CSequence*>(object));
    } else {
        exists = g_SequenceManager.GetSequence(Value_GetArgInt32(args, 0)) != nullptr;
    }
    Value_SetReal(&result, exists ? 1 : 0);
}

void sequence_get(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Hands out the sequence object itself, so changes a script makes through the struct reach the
    // sequence in use. When nothing is found, the -1 from HasArgument stays.
    if (!HasArgument(result, argc, "sequence_get() - requires a sequence ID")) return;
    if (CSequence* sequence = Sequence_FromValue(&args[0])) {
        Value_SetObject(&result, sequence);
    } else {
        Error_ReportText("sequence_get() - specified sequence not valid");
    }
}

// A new object of the kind the argument names, made by create; unknown kinds are reported.
template <typename T, T* (*kCreate)(uint32_t)>
void NewOfKind(RValue& result, int argc, const RValue* args, const char* countText, const char* unknownText) {
    if (!HasArgument(result, argc, countText)) return;
    // The number is turned unsigned for the factory: -1 arrives as 4294967295. A null from the
    // factory means an unknown kind, and the result then stays -1.
    T* made = kCreate(uint32_t(Value_GetArgInt32(args, 0)));
    if (made) {
        Value_SetObject(&result, made);
    } else {
        Error_ReportText(unknownText);
    }
}

// The factory is a template argument, so the three builtins of this form differ only in the type
// made, the factory and the two texts.
void sequence_track_new(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    NewOfKind<CSequenceBaseTrack, Track_Create>(result, argc, args, "sequencetrack_new() - requires a type parameter",
                                                "Unsupported track type");
}

void sequence_keyframe_new(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    NewOfKind<KeyframeBase, Keyframe_Create>(result, argc, args, "sequencekeyframe_new() - requires a type parameter",
                                             "Unsupported keyframe type");
}

void sequence_keyframedata_new(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    NewOfKind<CTrackKeyBase, TrackKey_Create>(result, argc, args, "sequencekeyframedata_new() - requires a type parameter",
                                              "Unsupported keyframe type");
}

// Points the instance tracks of a playing sequence at another object, or at an existing instance.
void sequence_instance_override_object(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (argc != 3) {
        Error_ReportText("sequence_instance_override_object() - wrong number of arguments");
        return;
    }
    // Evaluated left to right: the value must be an object before its pointer is read, and the
    // pointer non-null before its kind is. The cast below relies on all three.
    if (Value_Kind(&args[0]) != VALUE_OBJECT || !args[0].object ||
        args[0].object->objectKind != OBJECT_KIND_SEQUENCE_INSTANCE) {
        Error_ReportText("sequence_instance_override_object() - specified sequence instance is not valid");
        return;
    }
    auto* instance = static_cast<CSequenceInstance*>(args[0].object);
    // The instance holds only the index of its sequence, so the sequence may be gone from the
    // table by now; the call then ends quietly with -1.
    CSequence* sequence = g_SequenceManager.GetSequence(instance->sequenceIndex);
    if (!sequence) return;
    const int32_t object = Value_GetArgInt32(args, 1);
    const int32_t replacement = Value_GetArgInt32(args, 2);
    // Not read again below, so it matters only through its construction and lifetime. It must stay
    // a named local ahead of the sync call: as a temporary it would be gone before the tracks are
    // walked.
    SequencePathEntry root(sequence);
    // Starts at the first track of the sequence. Nothing is stored afterwards, so success answers
    // -1 as well.
    instance->SyncTrackInstances(sequence->firstTrack, object, replacement, -1);
}

constexpr BuiltinFunctionRecord kSequenceConstructionBuiltins[] = {
    {"sequence_create", sequence_create, 0},
    {"sequence_destroy", sequence_destroy, 1},
    {"sequence_exists", sequence_exists, 1},
    {"sequence_get", sequence_get, 1},
    {"sequence_track_new", sequence_track_new, 1},
    {"sequence_keyframe_new", sequence_keyframe_new, 1},
    {"sequence_keyframedata_new", sequence_keyframedata_new, 1},
    {"sequence_instance_override_object", sequence_instance_override_object, 3},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Resource_SequenceConstructionBuiltins{kSequenceConstructionBuiltins};
