// The script accessors of sequences and sequence instances.
#include "core/objects/EventData.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "layers/Layers.h"
#include "layers/sequences/PropertyAccess.h"
#include "layers/sequences/ScriptClasses.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/Track.h"
#include "layers/sequences/TrackEvalNode.h"
#include "network/AsyncRequest.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/gc/GarbageCollector.h"


namespace {

// The casts here and in Instance are unchecked: an accessor may only be called on an object of the
// class whose table lists it.
CSequence* Sequence(TVObjectBase* self) { return static_cast<CSequence*>(self); }
CSequenceInstance* Instance(TVObjectBase* self) { return static_cast<CSequenceInstance*>(self); }

// A mode stored when it is one of count values; otherwise the console line and no change.
template <int32_t CSequence::*Field, int32_t kCount>
void SetMode(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    const int32_t mode = Value_ToInt32(value);
    // With a count of 3, modes 0 to 2 pass and 3 is refused. WrapHeadPosition does nothing for an
    // unknown loop mode, so such a value would let the head run past the end.
    if (mode < 0 || mode >= kCount) {
        g_DebugConsole->Output("Trying to set %s property of sequence to out-of-bounds value %f\n",
                               Field == &CSequence::loopmode ? "loopmode" : "playbackSpeedType", Value_ToReal(value));
        return;
    }
    Sequence(self)->*Field = mode;
}

// A float that may not go below 0 (length) or must be above 0 (volume); other values give 0.
template <auto Field, bool kZeroAllowed>
void SetNonNegative(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    const float number = Sequence_ToFloat(Value_ToReal(value));
    // The test is written so that NaN fails it and gives 0 as well. A length of -3 and a volume of
    // -0.5 both become 0.
    Property_Field<Field>(self) = (kZeroAllowed ? number >= 0.0f : number > 0.0f) ? number : 0.0f;
}

template <auto Store>
void GetStore(TVObjectBase* self, RValue* value, int32_t index) {
    IKeyframeStore* store = Sequence(self)->*Store;
    // A sequence without this store reads as -1, whatever index was asked for.
    if (!store) {
        Value_InitReal(value, -1.0);
        return;
    }
    KeyframeStore_ReadKeyframes(store, value, index);
}

template <auto Store>
void SetStore(TVObjectBase* self, RValue* value, int32_t index) {
    // The index goes along unchanged; whether the whole list or one entry is written is settled in
    // the shared writer, as in the getter above.
    KeyframeStore_WriteKeyframes(Sequence(self)->*Store, value, index, "Sequence data is corrupted");
}

void GetTracks(TVObjectBase* self, RValue* value, int32_t index) {
    // The tracks are a linked list, so the items are gathered from the first track on for each
    // read.
    Property_ReadList(value, index, Property_ListItems(Sequence(self)->firstTrack));
}

void SetTracks(TVObjectBase* self, RValue* value, int32_t index) {
    CSequence* sequence = Sequence(self);
    // The sequence keeps both ends of its track list, so a write has to keep firstTrack and
    // lastTrack in step; that is why both are handed over.
    TrackList_WriteFromScript(sequence, nullptr, sequence->firstTrack, sequence->lastTrack, value, index);
}

// Each entry gives the script name, the getter and the setter. The numbers passed to SetMode are
// how many modes exist, so a new loop mode needs a higher count here as well as its own case in
// WrapHeadPosition.
constexpr PropertyTableEntry kSequenceProperties[] = {
    {"name", Property_GetText<&CSequence::name>, Property_SetText<&CSequence::name>},
    {"loopmode", Property_GetReal<&CSequence::loopmode>, SetMode<&CSequence::loopmode, 3>},
    {"playbackSpeed", Property_GetReal<&CSequence::playbackSpeed>, Property_SetFloat<&CSequence::playbackSpeed>},
    {"playbackSpeedType", Property_GetReal<&CSequence::playbackSpeedType>, SetMode<&CSequence::playbackSpeedType, 2>},
    {"length", Property_GetReal<&CSequence::length>, SetNonNegative<&CSequence::length, true>},
    {"xorigin", Property_GetReal<&CSequence::xorigin>, Property_SetFloat<&CSequence::xorigin>},
    {"yorigin", Property_GetReal<&CSequence::yorigin>, Property_SetFloat<&CSequence::yorigin>},
    {"volume", Property_GetReal<&CSequence::volume>, SetNonNegative<&CSequence::volume, false>},
    {"messageEventKeyframes", GetStore<&CSequence::messageEvents>, SetStore<&CSequence::messageEvents>},
    {"momentKeyframes", GetStore<&CSequence::moments>, SetStore<&CSequence::moments>},
    {"tracks", GetTracks, SetTracks},
};

// The sequence object when the index names one, else the index itself.
void GetInstanceSequence(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    const int32_t number = Instance(self)->sequenceIndex;
    // An index whose slot has been emptied still reads as a number, so a script can see what was
    // set.
    if (CSequence* sequence = g_SequenceManager.GetSequence(number)) {
        Value_InitObject(value, sequence);
    } else {
        Value_InitReal(value, number);
    }
}

void SetInstanceSequence(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    CSequence* sequence = nullptr;
    // Accepts a sequence object or an index. Every refusal returns before anything is stored, so
    // the instance keeps playing its former sequence.
    if (Value_Kind(value) == VALUE_OBJECT) {
        if (!value->object) {
            g_DebugConsole->Output("sequence property - invalid sequence specified\n");
            return;
        }
        // The kind must be tested before the cast below, since any script object can arrive here.
        if (value->object->objectKind != OBJECT_KIND_SEQUENCE) {
            g_DebugConsole->Output("sequence property - specified object is not a sequence\n");
            return;
        }
        sequence = Sequence(value->object);
    } else {
        sequence = g_SequenceManager.GetSequence(Value_ToInt32(value));
        if (!sequence) {
            g_DebugConsole->Output("sequence property - specified sequence does not exist\n");
            return;
        }
    }
    // Only the index is stored, so the barrier on the next line tells the collector of the link.
    // The head is left alone; if it lies beyond the new length, WrapHeadPosition brings it in at
    // the next update that moves the instance.
    Instance(self)->sequenceIndex = sequence->id;
    GC_WriteBarrier(self, sequence);
    // A sequence object names itself by its index: it has no number of its own to show.
    g_DebugConsole->Output("setting sequence ID %d!!!\n", Value_Kind(value) == VALUE_OBJECT ? sequence->id : Value_ToInt32(value));
}

// Held within 0 and, when the sequence exists, its length; the previous head moves with it.
void SetHeadPosition(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    CSequenceInstance* instance = Instance(self);
    float head = Sequence_ToFloat(Value_ToReal(value));
    // Written as a negated test so that NaN gives 0 too. With a length of 60, -4 becomes 0 and 75
    // becomes 60.
    if (!(head > 0.0f)) head = 0.0f;
    if (const CSequence* sequence = g_SequenceManager.GetSequence(instance->sequenceIndex)) {
        if (head > sequence->length) head = sequence->length;
    }
    // Both heads are set to the same place, so the jump is not taken for a stretch that was played
    // through.
    instance->headPosition = instance->previousHeadPosition = head;
}

void SetHeadDirection(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    const double direction = Value_ToReal(value);
    // Only the sign is kept: 5 gives 1 and -0.2 gives -1, while 0 and NaN change nothing. The
    // head's step is multiplied by this value, so a larger one would also alter the speed.
    if (direction > 0) Instance(self)->headDirection = 1.0f;
    if (direction < 0) Instance(self)->headDirection = -1.0f;
}

void GetActiveTracks(TVObjectBase* self, RValue* value, int32_t index) {
    // These are the evaluation nodes that the updates fill, not the sequence's own tracks; before
    // the first evaluation the list may be empty.
    Property_ReadList(value, index, Property_ListItems(Instance(self)->activeTracks));
}

// Whether the room element with that id plays the instance.
bool PlaysInstance(CRoom* room, int32_t elementId, int32_t instanceId) {
    const CLayerElement* element = Layer_GetElement(room, elementId);
    // The kind is tested before the cast, because an id can belong to an element of another kind.
    return element && element->kind == LAYER_ELEMENT_SEQUENCE &&
           static_cast<const CLayerSequenceElement*>(element)->instance == instanceId;
}

// The element found last, while it still plays the instance; else the first of the room's
// elements that does, front layer first, remembered for the next read.
void GetElementId(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    CSequenceInstance* instance = Instance(self);
    CRoom* room = Run_Room;
    // The remembered id is checked again on each read, since the room may have changed or the
    // element may now play another instance.
    if (room && instance->elementID != -1 && PlaysInstance(room, instance->elementID, instance->id)) {
        Value_InitReal(value, instance->elementID);
        return;
    }
    // Reset before the search, so that no room or no match reads as -1. The outer loop also relies
    // on it: the break below leaves only the inner loop, and the id being set is what stops the
    // walk over the layers.
    instance->elementID = -1;
    for (CLayer* layer = room ? room->layers.head : nullptr; layer && instance->elementID == -1; layer = layer->next) {
        for (CLayerElement* element = layer->elements.head; element; element = element->next) {
            if (element->kind == LAYER_ELEMENT_SEQUENCE &&
                static_cast<CLayerSequenceElement*>(element)->instance == instance->id) {
                instance->elementID = element->id;
                break;
            }
        }
    }
    Value_InitReal(value, instance->elementID);
}

// Takes the address of the global as a template argument, so the number is read at each access and
// not fixed when the table is built. The object itself plays no part.
template <int32_t* Variable>
void GetGlobal(TVObjectBase*, RValue* value, int32_t index) {
    if (Property_NotIndexed(index)) Value_InitReal(value, *Variable);
}

// A null setter marks a property that has no write accessor, such as paused and finished. The last
// two entries read globals and give the same number for every instance.
constexpr PropertyTableEntry kInstanceProperties[] = {
    {"sequence", GetInstanceSequence, SetInstanceSequence},
    {"headPosition", Property_GetReal<&CSequenceInstance::headPosition>, SetHeadPosition},
    {"headDirection", Property_GetReal<&CSequenceInstance::headDirection>, SetHeadDirection},
    {"speedScale", Property_GetReal<&CSequenceInstance::speedScale>, Property_SetFloat<&CSequenceInstance::speedScale>},
    {"volume", Property_GetReal<&CSequenceInstance::volume>, SetNonNegative<&CSequenceInstance::volume, false>},
    {"paused", Property_GetReal<&CSequenceInstance::paused>, nullptr},
    {"finished", Property_GetReal<&CSequenceInstance::finished>, nullptr},
    {"activeTracks", GetActiveTracks, nullptr},
    {"elementID", GetElementId, nullptr},
    {"async_load", GetGlobal<&Async_LoadMap>, nullptr},
    {"event_data", GetGlobal<&Event_DataMap>, nullptr},
};

}  // namespace

// The span only points at the table, which has static storage, so it stays valid for as long as
// the program runs.
std::span<const PropertyTableEntry> Sequence_ScriptProperties() { return kSequenceProperties; }

std::span<const PropertyTableEntry> SequenceInstance_ScriptProperties() { return kInstanceProperties; }
