// The script accessors of the track classes, and the script writes of track lists.
#include "layers/sequences/PropertyAccess.h"
#include "layers/sequences/ScriptClasses.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/Track.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/gc/GarbageCollector.h"

#include <algorithm>
#include <array>

namespace {

// The cast is unchecked, so self must be a track.
CSequenceBaseTrack* Track(TVObjectBase* self) { return static_cast<CSequenceBaseTrack*>(self); }

// Takes the track out of owner's list from first; false when it is not in it. The links that
// close the gap are new references of owner and of the track before it.
bool Unlink(TVObjectBase* owner, CSequenceBaseTrack*& first, CSequenceBaseTrack*& last, CSequenceBaseTrack* track) {
    // The walk proves that the track is in this list before a link changes. Its own links cannot
    // tell which list it belongs to, and Detach tries one list after another.
    CSequenceBaseTrack* item = first;
    while (item && item != track) item = item->next;
    if (!item) return false;
    // The holder is the object that will point at the following track, picked while the old links
    // still stand. Taking B out of A, B, C makes A the holder of C; taking A out makes owner the
    // holder of B.
    TVObjectBase* holder = track->previous ? static_cast<TVObjectBase*>(track->previous) : owner;
    (track->previous ? track->previous->next : first) = track->next;
    (track->next ? track->next->previous : last) = track->previous;
    if (track->next) GC_WriteBarrier(holder, track->next);
    track->next = track->previous = nullptr;
    return true;
}

// Takes the track out of the list it sits in, its parent's or a sequence's, so that it never sits
// in two lists or under two parents.
void Detach(CSequenceBaseTrack* track) {
    // The parent link is dropped even when the parent's list turns out not to contain the track;
    // the search then goes on through the top-level lists of the sequences.
    CSequenceBaseTrack* parent = track->parent;
    track->parent = nullptr;
    if (parent && Unlink(parent, parent->firstChild, parent->lastChild, track)) return;
    const SequenceObjectTable<CSequence>& table = g_SequenceManager.sequences;
    // Every slot of the table is tried until a list gives the track up, and empty slots are passed
    // over. A track that sits in no list is left with no parent and nothing else changed.
    for (int32_t i = 0; i < table.capacity; ++i) {
        CSequence* sequence = table.Get(i);
        if (sequence && Unlink(sequence, sequence->firstTrack, sequence->lastTrack, track)) return;
    }
}

// The index of the first entry that is no track, a track met before in the array, the parent or
// an ancestor of it; -1 when every entry may join the list.
int32_t FirstRefusedTrack(const RefDynamicArrayOfRValue* array, const CSequenceBaseTrack* parent) {
    for (int32_t i = 0; i < array->length; ++i) {
        TVObjectBase* track = Property_ObjectOfKind(&array->items[i], OBJECT_KIND_SEQUENCE_TRACK);
        if (!track) return i;
        // The earlier entries have already passed the object test, so their object member can be
        // read. The check is quadratic: 100 distinct tracks take 4950 comparisons.
        for (int32_t j = 0; j < i; ++j) {
            if (array->items[j].object == track) return i;
        }
        // The climb starts at the parent itself. Accepting one of these tracks would close a loop
        // in the tree, and a walk down or up it would never end. For a list without a parent the
        // loop does not run.
        for (const CSequenceBaseTrack* above = parent; above; above = above->parent) {
            if (above == track) return i;
        }
    }
    return -1;
}

void SetName(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    Property_ReplaceText(Track(self)->name, value);
    // Works from the new name, so it has to follow the text change.
    Track_NameToSubType(Track(self));
}

void GetChildren(TVObjectBase* self, RValue* value, int32_t index) {
    Property_ReadList(value, index, Property_ListItems(Track(self)->firstChild));
}

void SetChildren(TVObjectBase* self, RValue* value, int32_t index) {
    CSequenceBaseTrack* track = Track(self);
    // The track is passed twice: as the owner that the list's references are recorded for, and as
    // the parent that the new children point back to.
    TrackList_WriteFromScript(track, track, track->firstChild, track->lastChild, value, index);
}

// The tag of a flag that is on while the track lacks it.
template <TrackTagKind Kind>
void GetUntagged(TVObjectBase* self, RValue* value, int32_t index) {
    // The sense is inverted: a track without the disabling tag reads as enabled, 1.
    if (Property_NotIndexed(index)) Value_InitReal(value, Track(self)->FindTag(Kind) ? 0.0 : 1.0);
}

template <TrackTagKind Kind, typename Tag>
void SetUntagged(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    CSequenceBaseTrack* track = Track(self);
    const bool on = Value_ToBool(value);
    // Leaves when the state is already as asked. Past this point the tag is known to exist when
    // turning on and to be absent when turning off, so no tag is added twice.
    if (on == !track->FindTag(Kind)) return;
    // Matters only when turning off, since a track whose tag was just found already has a map.
    if (!track->tags) track->tags = new CSequenceBaseTrack::TagMap(8);
    if (on) {
        // The pointer is fetched through the map, so the tag has to be deleted before its entry is
        // removed.
        delete track->FindTag(Kind);
        track->tags->Delete(Kind);
    } else {
        track->AddTag(new Tag());
    }
}

void GetLinked(TVObjectBase* self, RValue* value, int32_t index) {
    if (Property_NotIndexed(index)) Value_InitReal(value, Track_GetLinkedTrack(Track(self)) ? 1.0 : 0.0);
}

void GetLinkedTrack(TVObjectBase* self, RValue* value, int32_t index) {
    if (Property_NotIndexed(index)) Property_InitObjectOrNone(value, Track_GetLinkedTrack(Track(self)));
}

void GetKeyframes(TVObjectBase* self, RValue* value, int32_t index) {
    IKeyframeStore* store = Track_GetKeyframeStore(Track(self));
    // A track without a keyframe store reads as -1, whatever the index.
    if (!store) {
        Value_InitReal(value, -1.0);
        return;
    }
    KeyframeStore_ReadKeyframes(store, value, index);
}

void SetKeyframes(TVObjectBase* self, RValue* value, int32_t index) {
    KeyframeStore_WriteKeyframes(Track_GetKeyframeStore(Track(self)), value, index, "Track data is corrupted");
}

void SetInterpolation(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    const int32_t mode = Value_ToInt32(value);
    // The test is on the converted integer, while the message prints the number as passed. A
    // refused value leaves the mode unchanged and is only logged.
    if (mode != 0 && mode != 1) {
        g_DebugConsole->Output("Trying to set interpolation property of track to out-of-bounds value %f\n", Value_ToReal(value));
        return;
    }
    // The cast relies on Track_ScriptProperties offering this property to real and colour tracks
    // alone.
    static_cast<CSequenceParameterTrack*>(self)->interpolation = mode;
}

// The mask or subject of a clip mask: a track of its own type, else refused.
template <CSequenceBaseTrack* CSequenceClipMaskTrack::*Field>
void GetClipPart(TVObjectBase* self, RValue* value, int32_t index) {
    if (Property_NotIndexed(index)) Property_InitObjectOrNone(value, static_cast<CSequenceClipMaskTrack*>(self)->*Field);
}

template <CSequenceBaseTrack* CSequenceClipMaskTrack::*Field, TrackType kType>
void SetClipPart(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    auto* part = static_cast<CSequenceBaseTrack*>(Property_ObjectOfKind(value, OBJECT_KIND_SEQUENCE_TRACK));
    // The null test guards the type test, as a value that is no track gives null. Such a value is
    // refused too, so a part can be replaced through this property but not cleared.
    if (!part || part->type != kType) {
        Error_Report("Attempting to set %s track to an invalid value", kType == TRACK_CLIP_MASK_MASK ? "mask" : "subject");
        return;
    }
    static_cast<CSequenceClipMaskTrack*>(self)->*Field = part;
    GC_WriteBarrier(self, part);
}

// The size 10 is repeated in WithBase, in the table sizes and in the copy offset, so an added
// entry means changing it there as well.
constexpr std::array<PropertyTableEntry, 10> kBaseTrack = {{
    {"type", Property_GetReal<&CSequenceBaseTrack::type>, nullptr},
    {"name", Property_GetText<&CSequenceBaseTrack::name>, SetName},
    {"subType", Property_GetReal<&CSequenceBaseTrack::subType>, nullptr},
    {"traits", Property_GetInt32<&CSequenceBaseTrack::traits>, Property_SetInt32<&CSequenceBaseTrack::traits>},
    {"tracks", GetChildren, SetChildren},
    {"visible", GetUntagged<TRACK_TAG_INVISIBLE>, SetUntagged<TRACK_TAG_INVISIBLE, TagInvisible>},
    {"enabled", GetUntagged<TRACK_TAG_DISABLE>, SetUntagged<TRACK_TAG_DISABLE, TagDisable>},
    {"linked", GetLinked, nullptr},
    {"linkedTrack", GetLinkedTrack, nullptr},
    {"keyframes", GetKeyframes, SetKeyframes},
}};

template <size_t N>
constexpr std::array<PropertyTableEntry, 10 + N> WithBase(std::array<PropertyTableEntry, N> more) {
    // The base entries keep their places and the extra ones follow: for a clip mask, mask lands at
    // index 10 and subject at 11.
    std::array<PropertyTableEntry, 10 + N> table{};
    std::copy(kBaseTrack.begin(), kBaseTrack.end(), table.begin());
    std::copy(more.begin(), more.end(), table.begin() + 10);
    return table;
}

constexpr auto kParameterTrack = WithBase<1>({{
    {"interpolation", Property_GetReal<&CSequenceParameterTrack::interpolation>, SetInterpolation},
}});
constexpr auto kClipMaskTrack = WithBase<2>({{
    {"mask", GetClipPart<&CSequenceClipMaskTrack::mask>, SetClipPart<&CSequenceClipMaskTrack::mask, TRACK_CLIP_MASK_MASK>},
    {"subject", GetClipPart<&CSequenceClipMaskTrack::subject>,
     SetClipPart<&CSequenceClipMaskTrack::subject, TRACK_CLIP_MASK_SUBJECT>},
}});

}  // namespace

// Replaces the whole list with the array's tracks. The array is checked in full before anything
// changes, so a refused one leaves the old list intact. The parent is null for a list that hangs
// under no track.
void TrackList_WriteFromScript(TVObjectBase* owner, CSequenceBaseTrack* parent, CSequenceBaseTrack*& first,
                               CSequenceBaseTrack*& last, const RValue* value, int32_t index) {
    const RefDynamicArrayOfRValue* array = Property_ArrayToWrite(value, index, "tracks");
    if (!array) return;
    const int32_t refused = FirstRefusedTrack(array, parent);
    if (refused >= 0) {
        Error_Report("Entry %d in array passed to tracks property is not a track", refused);
        return;
    }
    // The old tracks leave the list, linked to nothing.
    for (CSequenceBaseTrack* track = first; track;) {
        // Read before the links are cleared, or the walk would end after one track.
        CSequenceBaseTrack* next = track->next;
        track->next = track->previous = nullptr;
        if (parent) track->parent = nullptr;
        track = next;
    }
    // Both ends are emptied before Detach runs, because first and last may belong to a list that
    // it searches. A track that was in the old list and is also in the array is then simply found
    // nowhere there.
    first = last = nullptr;
    // Each track must have left its former list before it is pushed, because the push gives it new
    // links and the old neighbours would still point at it.
    for (int32_t i = 0; i < array->length; ++i) Detach(static_cast<CSequenceBaseTrack*>(array->items[i].object));
    // Under a parent, the array A, B, C is pushed as C, B, A and the list reads A, B, C. Without
    // one it is pushed in array order, and the list reads C, B, A.
    for (int32_t n = 0; n < array->length; ++n) {
        // A parent's list is filled from the back, so that it runs in array order.
        const int32_t i = parent ? array->length - 1 - n : n;
        auto* track = static_cast<CSequenceBaseTrack*>(array->items[i].object);
        TrackList_PushFront(owner, first, last, track);
        if (!parent) continue;
        track->parent = parent;
        // The link back to the parent is a new reference held by the child, so it needs a barrier
        // of its own.
        GC_WriteBarrier(track, parent);
    }
}

// The choice of table is what makes the unchecked casts in the interpolation, mask and subject
// accessors valid, so type must match the object's class. The spans view static tables and stay
// valid for the whole run.
std::span<const PropertyTableEntry> Track_ScriptProperties(uint32_t type) {
    switch (type) {
    case TRACK_REAL:
    case TRACK_COLOUR: return kParameterTrack;
    case TRACK_CLIP_MASK: return kClipMaskTrack;
    default: return kBaseTrack;
    }
}
